#!/usr/bin/env bash
# Builds everything and runs the whole test suite through CTest: the main build, then
# the same tests again in the sanitizer configurations, the Windows cross build and the
# aarch64 one's plug-ins, the Debian package's check, the editor's leak check, and the
# fuzzers and the ThreadSanitizer step of scripts/sanitizers.sh.
#
#   bash scripts/test.sh            every step of the CI run, in order
#   bash scripts/test.sh STEP...    only those steps (see the lists at the end)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"

krellform_require_packages "${KRELLFORM_BUILD_PACKAGES[@]}" "${KRELLFORM_TEST_PACKAGES[@]}" \
    "${KRELLFORM_REALTIME_SANITIZER_PACKAGES[@]}"

jobs="$(krellform_jobs)"

# In CI, a tree that no later step uses is removed as soon as its step passed, so that
# the whole run fits on a small disk; a failed step keeps its tree to look into.
discard_in_ci()
{
    [ "${CI:-}" != true ] || rm -rf "$@"
}

main_suite()
{
    local build="$root/build/test"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" --parallel "$jobs"
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
}

# The real-time tests once more under clang's realtime sanitizer, which stops at the
# first allocation, lock or system call made from processBlock or from the standalone
# application's audio callback. JUCE 7.0.5's headers need delayed template parsing to
# compile with this clang.
realtime_sanitizer_suite()
{
    local build="$root/build/realtime-sanitizer"
    CC=clang-22 CXX=clang++-22 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKRELLFORM_BUILD_PLUGINS=OFF -DKRELLFORM_HOST_PLUGINS=OFF \
        -DCMAKE_C_FLAGS="-fsanitize=realtime" \
        -DCMAKE_CXX_FLAGS="-fsanitize=realtime -fdelayed-template-parsing" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=realtime"
    cmake --build "$build" --parallel "$jobs" --target krellform_realtime_tests krellform_standalone_realtime_tests
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --tests-regex '^(RealtimeSafety|LiveProcessingRealtime)\.'
    discard_in_ci "$build"
}

# One Windows tree: cmake configure, build and test for one toolchain file.
windows_tree()
{
    local toolchain="$1" build="$2"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        --toolchain "$root/packaging/windows/$toolchain.cmake" \
        -DKRELLFORM_LINUX_BUILD_DIR="$root/build/test" \
        -DKRELLFORM_WINDOWS_32BIT_BUILD_DIR="$root/build/test-windows"
    cmake --build "$build" --parallel "$jobs"
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
}

# The Windows DLLs for 32-bit and 64-bit hosts, cross-built with mingw-w64, and their
# checks under Wine, which include matching the main build's audio output; the 64-bit
# tree, built second, also checks the setup program made from both.
windows_suite()
{
    krellform_require_packages "${KRELLFORM_WINDOWS_PACKAGES[@]}" "${KRELLFORM_WINE_PACKAGES[@]}"
    windows_tree i686-w64-mingw32 "$root/build/test-windows"
    windows_tree x86_64-w64-mingw32 "$root/build/test-windows64"
    discard_in_ci "$root/build/test-windows" "$root/build/test-windows64"
}

# The aarch64 Linux plug-ins, cross-built, and the checks of the built binaries under
# qemu-user: the probe's interface checks, the audio of the VST2, VST3 and CLAP plug-ins matching
# the main build's bit for bit, and each plug-in's editor at every zoom in a real window
# (the window test's host under qemu too). Building them also runs the LV2 helper under
# qemu. The main build tree is brought up to date as far as that comparison needs it, so
# the step also runs alone.
arm64_suite()
{
    configure_arm64
    cmake --build "$root/build/test-arm64" --parallel "$jobs" \
        --target Krellform_VST Krellform_VST3 Krellform_LV2 Krellform_CLAP krellform_binary_probe \
        krellform_editor_window_host
    ctest --test-dir "$root/build/test-arm64" --output-on-failure --parallel "$jobs" \
        --tests-regex '^(BinaryInterface\.|EditorWindow\.Zoom)'
    discard_in_ci "$root/build/test-arm64"
}

# Everything of the aarch64 build, krellform-render included, and the whole test suite
# under qemu-user. Run only when named: compiling the framework's hosting code and the
# tests for a second processor takes longer than a CI run should spend on it.
arm64_full_suite()
{
    configure_arm64
    cmake --build "$root/build/test-arm64" --parallel "$jobs"
    ctest --test-dir "$root/build/test-arm64" --output-on-failure --parallel "$jobs"
}

configure_arm64()
{
    krellform_require_packages "${KRELLFORM_ARM64_PACKAGES[@]}"

    local reference="$root/build/test"
    cmake -S "$root" -B "$reference" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$reference" --parallel "$jobs" --target krellform_binary_probe

    cmake -S "$root" -B "$root/build/test-arm64" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        --toolchain "$root/packaging/arm64/aarch64-linux-gnu.cmake" \
        -DKRELLFORM_BUILD_BENCHMARKS=OFF -DKRELLFORM_REFERENCE_BUILD_DIR="$reference"
}

# The editor opened and closed many times in a debug build of just that test: there JUCE
# reports objects still alive at exit and failed assertions, neither of which changes the
# exit code, so the report itself is checked.
editor_leak_check()
{
    local build="$root/build/leaks"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DKRELLFORM_BUILD_PLUGINS=OFF -DKRELLFORM_BUILD_BENCHMARKS=OFF -DKRELLFORM_HOST_PLUGINS=OFF
    cmake --build "$build" --target krellform_editor_lifecycle_tests --parallel "$jobs"

    local log="$build/editor-lifecycle.log"
    if ! "$build/tests/editor/krellform_editor_lifecycle_tests" > "$log" 2>&1 \
        || grep -E "Leaked objects detected|Dangling pointer deletion|JUCE Assertion failure" "$log"; then
        cat "$log"
        echo "editor leak check failed" >&2
        return 1
    fi
    echo "editor leak check passed"
    discard_in_ci "$build"
}

# The Debian package of the main build: lintian, then (as root) installed, rendered
# through and purged again in private copies of this machine, which itself is never
# touched (tests/package/DebianPackageCheck.sh).
package_check()
{
    krellform_require_packages "${KRELLFORM_PACKAGING_PACKAGES[@]}"

    local build="$root/build/test"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" --parallel "$jobs" --target \
        Krellform_VST3 Krellform_VST Krellform_LV2 Krellform_CLAP krellform-render krellform_man_page krellform_changelog \
        krellform_standalone krellform_standalone_man_page krellform_render_tests
    bash "$root/tests/package/DebianPackageCheck.sh" "$build"
}

sanitizer_steps()
{
    bash "$root/scripts/sanitizers.sh"
}

# Step name, then the function that runs it; the default run takes them in this order.
steps=(
    main main_suite
    realtime realtime_sanitizer_suite
    windows windows_suite
    arm64 arm64_suite
    package package_check
    leaks editor_leak_check
    sanitizers sanitizer_steps
)

# Steps that run only when named.
named_steps=(
    arm64-full arm64_full_suite
)

run_step()
{
    local all=("${steps[@]}" "${named_steps[@]}")
    local i
    for ((i = 0; i < ${#all[@]}; i += 2)); do
        if [ "${all[i]}" = "$1" ]; then
            echo "== test step: $1"
            local started=$SECONDS
            "${all[i + 1]}"
            echo "== test step $1 passed in $((SECONDS - started)) s"
            return
        fi
    done
    local names=()
    for ((i = 0; i < ${#all[@]}; i += 2)); do names+=("${all[i]}"); done
    echo "unknown test step '$1' (steps: ${names[*]})" >&2
    exit 2
}

if [ $# -eq 0 ]; then
    for ((step = 0; step < ${#steps[@]}; step += 2)); do run_step "${steps[step]}"; done
else
    for name in "$@"; do run_step "$name"; done
fi
