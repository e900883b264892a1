#!/usr/bin/env bash
# The sanitizer steps of the test run, each in a small build tree of its own compiled
# with Debian's clang (the one the realtime-sanitizer suite installs): the state-restore
# and audio-file-reading fuzzers (address and undefined behaviour) and the
# restore-while-processing test under ThreadSanitizer. Called by test.sh; skipped when
# that clang is missing and cannot be installed. Any finding fails the run.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"

fuzz_seconds="${KRELLFORM_FUZZ_SECONDS:-60}"

# Usage: configure_sanitizer_build <build dir> <optimisation flag> <cmake options...>
configure_sanitizer_build()
{
    local build="$1"
    local flags="$2 -gline-tables-only"
    shift 2
    # JUCE 7.0.5's headers need delayed template parsing to compile with this clang.
    cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 -DCMAKE_BUILD_TYPE= \
        "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags -fdelayed-template-parsing" \
        -DKRELLFORM_BUILD_PLUGINS=OFF -DKRELLFORM_BUILD_BENCHMARKS=OFF -DKRELLFORM_BUILD_TOOLS=OFF "$@"
}

# Usage: run_fuzzer <build dir> <target> <what it fuzzes> <dictionary> <max input bytes> <seed folder>...
run_fuzzer()
{
    local build="$1" target="$2" what="$3" dict="$4" max_len="$5"
    shift 5

    # New inputs go to a scratch corpus; the committed seeds are only read.
    local corpus="$build/$target-corpus"
    local log="$build/$target.log"
    mkdir -p "$corpus"

    if ! "$build/tests/fuzz/$target" "$corpus" "$@" \
            -dict="$dict" -max_len="$max_len" -max_total_time="$fuzz_seconds" -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/$target-" > "$log" 2>&1; then
        tail -n 80 "$log"
        echo "$what fuzzer failed: the input that did it is in $build/ ($target-crash-*, -timeout-*, -oom-*)" >&2
        return 1
    fi

    local runs
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    echo "$what fuzzer: $runs inputs in $fuzz_seconds s, no findings."
}

fuzz()
{
    local build="$root/build/fuzz"
    # Optimised: the fuzzer's speed is the number of inputs it gets through.
    configure_sanitizer_build "$build" -O1 -DKRELLFORM_BUILD_TESTS=OFF -DKRELLFORM_BUILD_FUZZERS=ON \
        -DKRELLFORM_SANITIZERS=fuzzer-no-link,address,undefined
    cmake --build "$build" --parallel "$(krellform_jobs)" --target krellform_state_fuzzer krellform_audio_file_fuzzer

    # States may grow to a megabyte: deep nesting and long numbers only hurt at such sizes.
    run_fuzzer "$build" krellform_state_fuzzer State-restore "$build/tests/fuzz/state.dict" 1048576 \
        "$root/tests/fuzz/corpus" "$build/tests/fuzz/large-corpus"
    # Audio files of a few kilobytes already hold every chunk in every order.
    run_fuzzer "$build" krellform_audio_file_fuzzer Audio-file-reading "$root/tests/fuzz/audio.dict" 65536 \
        "$root/tests/fuzz/audio-corpus"
}

thread_sanitize_state_restore()
{
    local build="$root/build/tsan"
    # Unoptimised: the test runs for well under a second, and it compiles faster.
    configure_sanitizer_build "$build" -O0 -DKRELLFORM_BUILD_TESTS=ON -DKRELLFORM_HOST_PLUGINS=OFF \
        -DKRELLFORM_SANITIZERS=thread
    cmake --build "$build" --parallel "$(krellform_jobs)" --target krellform_state_concurrency_tests

    TSAN_OPTIONS="halt_on_error=1" "$build/tests/state/krellform_state_concurrency_tests"
}

if [ "$(id -u)" -eq 0 ]; then
    krellform_require_packages "${KRELLFORM_REALTIME_SANITIZER_PACKAGES[@]}"
fi

if ! command -v clang++-22 > /dev/null; then
    echo "clang++-22 is missing: skipping the sanitizer steps" \
        "(sudo apt-get install -y ${KRELLFORM_REALTIME_SANITIZER_PACKAGES[*]})"
    exit 0
fi

fuzz
thread_sanitize_state_restore
