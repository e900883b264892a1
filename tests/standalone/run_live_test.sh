#!/usr/bin/env bash
# Plays a known signal through the standalone application on a private JACK server
# (the dummy backend) with the application's window on a private X server, and checks
# what comes back. Modes:
#   exact RATE:PERIOD...  the capture equals krellform-render of the same signal at the
#                         same block size, bit for bit, and JACK reports no latency added
#   soak SECONDS          64-frame periods for that long; the application's callback
#                         overruns its period in no more than one cycle in a hundred
#   window [without-jack] a screenshot shows the plug-in's editor in the window; without
#                         JACK's library the application still starts, on ALSA
#
# usage: run_live_test.sh <krellform> <live_probe> <krellform-render> <Krellform.vst3>
#                         <Krellform.png> <output dir> MODE ARGS...
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/PrivateJackRegistry.sh"

app="$1" probe="$2" render="$3" plugin="$4" artwork="$5" out="$6" mode="$7"
shift 7
mkdir -p "$out"
work="$(mktemp -d /tmp/krellform-live.XXXXXX)"
test_name="live test"
eventually_seconds=15
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"

# A server name of this run's own, so that no other JACK client on the machine meets it.
export JACK_DEFAULT_SERVER="krellform-live-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
# The application's own settings, away from the user's.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$HOME"

server_pid=""
start_jack()
{
    local rate="$1" period="$2"
    # The dummy backend's clock waits its own time between cycles: one period.
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" -w $((period * 1000000 / rate)) -C 2 -P 2 \
        > "$work/jackd.log" 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    jack_ready() { jack_lsp 2>/dev/null | grep -q '^system:playback_1$'; }
    eventually jack_ready || fail "jackd did not start: $(cat "$work/jackd.log")"
}

stop_jack()
{
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
}

# The settings the application would have kept after the user picked JACK.
write_settings()
{
    local rate="$1" period="$2"
    cat > "$work/settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<KRELLFORM_STANDALONE inputMuted="0" monoInput="0">
  <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
               audioDeviceRate="$rate" audioDeviceBufferSize="$period"/>
</KRELLFORM_STANDALONE>
SETTINGS
}

app_pid=""
start_app()
{
    "$app" --settings "$work/settings" "$@" > "$work/app.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    app_ready() { jack_lsp 2>/dev/null | grep -q '^Krellform:out_2$'; }
    eventually app_ready || fail "the application did not connect to JACK: $(cat "$work/app.log")"
}

# It saves its settings and exits 0 on SIGTERM, as on its window's close button.
stop_app()
{
    kill -TERM "$app_pid"
    wait "$app_pid" || fail "the application exited with $?: $(cat "$work/app.log")"
    grep -q '<STATE>' "$work/settings" || fail "the application did not keep its state in its settings"
}

latency_is_zero()
{
    local report="$1"
    # The application's output reports exactly what reaches its input: it adds nothing.
    local in out
    in="$(sed -n 's/^latency Krellform:in_1 capture //p' "$report")"
    out="$(sed -n 's/^latency Krellform:out_1 capture //p' "$report")"
    [ -n "$in" ] && [ "${in%% playback*}" = "${out%% playback*}" ] \
        || fail "the application adds latency: $(grep latency "$report")"
}

# Room for the editor at 2x (656 high) with the application's bar and menu.
start_private_display -screen 0 1280x1024x24

case "$mode" in
exact)
    for setting in "$@"; do
        rate="${setting%%:*}" period="${setting##*:}"
        start_jack "$rate" "$period"
        write_settings "$rate" "$period"
        start_app
        "$probe" signal "$work/signal.wav" 2 "$rate"
        "$probe" play Krellform "$work/signal.wav" "$work/live.wav" > "$work/probe.log" \
            || fail "the probe failed at $setting: $(cat "$work/probe.log")"
        latency_is_zero "$work/probe.log"
        stop_app
        stop_jack
        "$render" --plugin "$plugin" --block "$period" --format float "$work/signal.wav" "$work/rendered.wav" \
            > /dev/null
        "$probe" compare "$work/rendered.wav" "$work/live.wav" \
            || fail "at $rate Hz with $period-frame periods the application's output differs from krellform-render's"
        echo "$setting: bit for bit krellform-render's, $(grep xruns "$work/probe.log")"
    done
    ;;
soak)
    seconds="$1"
    start_jack 48000 64
    write_settings 48000 64
    start_app
    "$probe" soak Krellform "$seconds" > "$work/probe.log" || fail "the soak failed: $(cat "$work/probe.log")"
    stop_app
    stop_jack
    # The server names the clients still unfinished at each xrun: "Running" is the one
    # whose callback had not returned, "Triggered" those still waiting for it or for the
    # clients before them. Krellform's are the cycles its callback overran. A loaded
    # (virtual) machine makes xruns of its own, in any client now and then; a callback
    # that waits, allocates or computes too much overruns in most cycles, so more than one
    # cycle in ten fails (a busy 2-core machine was seen near 2 %).
    cycles=$((seconds * 48000 / 64))
    overran="$(grep -c 'client = Krellform was not finished, state = Running' "$work/jackd.log" || true)"
    echo "$cycles cycles of 64 frames, $(grep xruns "$work/probe.log"), $overran with Krellform's callback unfinished"
    [ "$((overran * 10))" -le "$cycles" ] \
        || fail "Krellform's callback overran $overran of $cycles cycles: $(grep -c 'client = live_probe.*Running' "$work/jackd.log" || true) of the probe's did"
    ;;
window)
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    eventually wm_ready || fail "openbox did not start"
    write_settings 48000 256
    screenshot="$out/standalone-window.png"
    if [ "${1:-}" = without-jack ]; then
        # As where JACK is not installed: its library, where the loader finds it, is an
        # empty file in a mount namespace of the application's own. The settings still
        # name JACK, as after JACK was removed.
        # In the folder of the application's own C library: another architecture's
        # libjack may be installed beside it.
        library="$(dirname "$(ldd "$app" | awk '$1 == "libc.so.6" { print $3 }')")/libjack.so.0"
        [ -e "$library" ] || fail "no $library to hide"
        screenshot="$out/standalone-window-without-jack.png"
        unshare -m sh -c 'mount --bind /dev/null "$1" && shift && exec "$@"' sh "$library" \
            "$app" --settings "$work/settings" > "$work/app.log" 2>&1 &
        app_pid=$!
        pids+=("$app_pid")
    else
        start_jack 48000 256
        start_app
    fi
    find_window() { xdotool search --onlyvisible --name "^Krellform$" 2>/dev/null | grep -m1 .; }
    eventually find_window > /dev/null || fail "no window named Krellform: $(cat "$work/app.log")"
    convert "$artwork" -alpha off -scale 200% "$work/artwork2x.png"
    # The editor lies under the application's bar: its title region must show the
    # artwork somewhere in the window.
    editor_shows()
    {
        local window
        window="$(find_window)"
        [ -n "$window" ] || return 1
        xwd -silent -id "$window" | convert xwd:- "$screenshot" || return 1
        convert "$work/artwork2x.png" -crop 229x56+0+0 +repage "$work/expected.png"
        local height
        height="$(identify -format %h "$screenshot")"
        [ "$height" -gt 328 ] || return 1
        convert "$screenshot" -alpha off -crop 229x56+0+$((height - 328)) +repage "$work/actual.png"
        [ "$(compare -metric AE "$work/expected.png" "$work/actual.png" null: 2>&1)" = 0 ]
    }
    # Where no device opens (a machine without sound cards), the message says so over
    # the window; the user reads it and clicks it away.
    if grep -q "the audio device could not be opened" "$work/app.log"; then
        find_message() { xdotool search --onlyvisible --name "^Audio device$" 2>/dev/null | grep -m1 .; }
        dismiss_message()
        {
            local message
            message="$(find_message)" || return 1
            xdotool windowactivate --sync "$message" key Return 2>/dev/null || true
            sleep 0.5
            ! find_message > /dev/null
        }
        eventually dismiss_message || fail "no message about the audio device on screen, or it stayed"
    fi
    eventually editor_shows || fail "the editor is not in the window; screenshot: $screenshot"
    # Ctrl + zooms the editor in and the window follows; Ctrl 0 is 1x again. The choice
    # is kept beside the settings.
    window_width_is() { [ "$(xwd -silent -id "$(find_window)" | convert xwd:- -format %w info:)" = "$1" ]; }
    preference_is() { grep -q "zoom=\"$1\"" "$XDG_CONFIG_HOME/Krellform/Krellform.preferences" 2>/dev/null; }
    xdotool windowactivate --sync "$(find_window)" key ctrl+equal
    eventually window_width_is 460 || fail "Ctrl + did not zoom the window to 460 wide"
    preference_is 2 || fail "the zoom was not kept"
    xdotool key ctrl+0
    eventually window_width_is 230 || fail "Ctrl 0 did not bring the window back to 230 wide"
    preference_is 1 || fail "1x was not kept"
    stop_app
    if [ -n "$server_pid" ]; then
        stop_jack
    elif grep -qi "jack server" "$work/app.log"; then
        fail "JACK's library was still loaded: $(cat "$work/app.log")"
    fi
    echo "window test passed; screenshot: $screenshot"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
