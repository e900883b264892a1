# Sourced by the test scripts that start servers and programs of their own (X, JACK, the
# programs under test). Each started process goes into pids; all of them end when the
# script exits, and the scratch folder $work with them, if the script set one. fail's
# messages begin with $test_name.

pids=()

# Running, not merely exited and not yet waited for.
still_running()
{
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null)" && [ "${state:0:1}" != Z ]
}

end_test_processes()
{
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    # A program stuck where it does not take SIGTERM (inside a call into JACK's library,
    # say) is killed after a while rather than holding the test to its time-out.
    local deadline=$((SECONDS + 10))
    for pid in "${pids[@]}"; do
        while still_running "$pid" && [ "$SECONDS" -lt "$deadline" ]; do
            sleep 0.1
        done
        ! still_running "$pid" || kill -KILL "$pid" 2>/dev/null || true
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
# must not find it. Another number is tried when one is taken. Arguments go to Xvfb (a
# screen of another size: -screen 0 1920x1440x24).
start_private_display()
{
    local attempt xvfb deadline screen=(-screen 0 640x480x24)
    [ "$#" -eq 0 ] || screen=("$@")
    for attempt in $(seq 20); do
        : > "$work/display"
        Xvfb ":$((100 + RANDOM % 900))" -displayfd 3 "${screen[@]}" -nolisten tcp \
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

# A private X server as above, with openbox as its window manager, as a desktop has.
start_private_desktop()
{
    start_private_display "$@"
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    eventually wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"
}
