# Sourced by the test scripts that start servers and programs of their own (X, JACK, the
# programs under test). Each started process goes into pids; all of them end when the
# script exits, and the scratch folder $work with them, if the script set one. fail's
# messages begin with $test_name.

pids=()

end_test_processes()
{
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    [ -z "${work:-}" ] || rm -rf "$work"
}
trap end_test_processes EXIT

fail()
{
    echo "$test_name: $*" >&2
    exit 1
}

# Retries a check for up to $eventually_seconds (ten unless set).
eventually()
{
    local deadline=$((SECONDS + ${eventually_seconds:-10}))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# A private X server for the rest of the script, on a display number well away from :0,
# which the framework falls back to when DISPLAY is unset: other tests running meanwhile
# must not find it. Another number is tried when one is taken. The screen is 640x480
# unless a size is given.
start_private_display()
{
    local attempt xvfb deadline size="${1:-640x480}"
    for attempt in $(seq 20); do
        : > "$work/display"
        Xvfb ":$((100 + RANDOM % 900))" -displayfd 3 -screen 0 "${size}x24" -nolisten tcp \
            3> "$work/display" 2> "$work/xvfb.log" &
        xvfb=$!
        deadline=$((SECONDS + 10))
        while kill -0 "$xvfb" 2>/dev/null && [ ! -s "$work/display" ] && [ "$SECONDS" -lt "$deadline" ]; do
            sleep 0.05
        done
        if [ -s "$work/display" ]; then
            pids+=("$xvfb")
            export DISPLAY=":$(cat "$work/display")"
            return
        fi
        kill "$xvfb" 2>/dev/null || true
    done
    fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}
