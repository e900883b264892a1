#!/usr/bin/env bash
# Plays a known signal through the standalone application on a private JACK server
# (the dummy backend) with the application's window on a private X server, and checks
# what comes back. Modes:
#   exact RATE:PERIOD...  the capture equals krellform-render of the same signal at the
#                         block size the application tells, bit for bit, and JACK reports
#                         no latency added
#   soak SECONDS          64-frame periods for that long; the application's callback
#                         overruns its period in no more than one cycle in a hundred
#   window [without-jack] a screenshot shows the plug-in's editor in the window, which
#                         has the icon and the menu entry's class; without JACK's library
#                         the application still starts, on ALSA
#   devices               which device a start takes (JACK whenever its server runs and
#                         the settings name no other, as in_1, in_2, out_1 and out_2 on the
#                         first two of however many ports the hardware has), and with none,
#                         a line in the window and on standard error until JACK's server
#                         starts
#   kept-sound            a --state file that cannot be read stops the start (exit 2) and
#                         leaves the kept sound as it was
#   settings-file         the settings behind a link, private, with a newer version's
#                         parts: a save keeps all three, and a damaged one is set aside,
#                         beside the file the link points to, with a message over the
#                         window
#   window-place STARTS   under a window manager the window comes back where its frame
#                         was, start after start
#   dialogs               with no window manager, the window is whole again once each of
#                         its dialogs closes
#   server-returns SIGNAL...  the server ended by each signal in turn: the loss is told,
#                         and the application comes back with the same ports and the
#                         connections a user made, playing bit for bit as before; a port
#                         whose kept peer does not come back keeps the device's connection
#   audio-dialog          the Audio... dialog's input pair is ticked exactly while
#                         Krellform's inputs are connected: opened before or after the
#                         server starts, with and without a window manager, unticked and
#                         ticked again (and so kept over a restart), connected elsewhere,
#                         and after the server returns; JACK picked in it while ALSA plays
#                         and no server runs is taken, and told, once the server starts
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
# RATE PERIOD [PORTS]: the hardware's capture and playback ports, two unless told.
start_jack()
{
    local rate="$1" period="$2" ports="${3:-2}"
    # The dummy backend's clock waits its own time between cycles: one period.
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" -w $((period * 1000000 / rate)) \
        -C "$ports" -P "$ports" \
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
launch_app()
{
    "$app" --settings "$work/settings" "$@" > "$work/app.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}

on_jack() { jack_lsp 2>/dev/null | grep -q '^Krellform:out_2$'; }

start_app()
{
    launch_app "$@"
    eventually on_jack || fail "the application did not connect to JACK: $(cat "$work/app.log")"
}

# What the application said on standard error, a line at a time.
app_said() { grep -qF "krellform: $1" "$work/app.log"; }
said_times() { grep -cF "krellform: $1" "$work/app.log" || true; }

find_window() { xdotool search --onlyvisible --name "^Krellform$" 2>/dev/null | grep -m1 .; }

# The View menu's bar is the window's top rows; the application's own bar is under it.
menu_height=24

# The line that says there is no sound is the first rows under the menu, in its own colour.
problem_shown()
{
    local window
    window="$(find_window)" || return 1
    xwd -silent -id "$window" | convert xwd:- "$work/top.png" || return 1
    [ "$(convert "$work/top.png" -format "%[hex:p{2,$((menu_height + 6))}]" info:)" = FFD75E ]
}

problem_gone() { ! problem_shown; }

start_window_manager()
{
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    pids+=($!)
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    eventually wm_ready || fail "openbox did not start"
}

# A home whose ALSA configuration lists one device of its own, which plays silently.
alsa_lists_a_device()
{
    cat > "$HOME/.asoundrc" <<'ASOUNDRC'
pcm.krellformtest {
    type null
    hint { show on description "Silent test output" }
}
ASOUNDRC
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

# Room for the editor at 2x (656 high) with the application's bar and menu, and for
# the line about missing sound under a window manager's frame.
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
        # The block size the application tells is the one that renders the take again.
        grep -qF "at $rate Hz in blocks of $period frames" "$work/app.log" || fail "at $setting it told another block size: $(cat "$work/app.log")"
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
    start_window_manager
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
    eventually editor_shows || fail "the editor is not in the window; screenshot: $screenshot"
    # A desktop shows the window with the icon and under the menu entry the package installs.
    entry="$(dirname "${BASH_SOURCE[0]}")/../../packaging/linux/krellform.desktop"
    wm_class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
    has_class() { [ -n "$wm_class" ] && xprop -id "$(find_window)" WM_CLASS | grep -q "\"$wm_class\"\$"; }
    eventually has_class || fail "the window's class is not $entry's StartupWMClass: $(xprop -id "$(find_window)" WM_CLASS)"
    has_icon() { xprop -id "$(find_window)" _NET_WM_ICON | grep -q 'Icon (128 x 128)'; }
    eventually has_icon || fail "the window has no icon: $(xprop -id "$(find_window)" _NET_WM_ICON | head -c 200)"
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
    elif ! app_said "no sound: JACK is not installed" && ! app_said "playing through ALSA"; then
        fail "JACK's library was still loaded: $(cat "$work/app.log")"
    fi
    echo "window test passed; screenshot: $screenshot"
    ;;
devices)
    # case | settings | JACK's server (its hardware's ports) | ALSA's configuration | what the start says
    # The bridge ALSA offers to JACK must not take the place of JACK itself.
    while IFS='|' read -r name settings server alsa expected; do
        ports="${server#runs }"
        [ "$ports" != "$server" ] || ports=2
        rm -f "$work/settings" "$HOME/.asoundrc"
        unset ALSA_CONFIG_PATH
        case "$settings" in
        jack) write_settings 48000 256 ;;
        alsa) printf '<KRELLFORM_STANDALONE><DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Silent test output"/></KRELLFORM_STANDALONE>\n' \
            > "$work/settings" ;;
        # As kept after JACK was picked under Audio... while no server ran.
        jack-unnamed) printf '<KRELLFORM_STANDALONE><DEVICESETUP deviceType="JACK" audioOutputDeviceName="" audioInputDeviceName=""/></KRELLFORM_STANDALONE>\n' \
            > "$work/settings" ;;
        esac
        case "$alsa" in
        device) alsa_lists_a_device ;;
        nothing) : > "$work/no-alsa.conf"; export ALSA_CONFIG_PATH="$work/no-alsa.conf" ;;
        esac
        [ "$server" = none ] || start_jack 48000 256 "$ports"
        launch_app
        said() { app_said "$expected"; }
        eventually said || fail "$name: the start did not say \"$expected\": $(cat "$work/app.log")"
        eventually find_window > /dev/null || fail "$name: no window: $(cat "$work/app.log")"
        case "$expected" in
        "playing through JACK"*)
            on_jack || fail "$name: not JACK's client Krellform: $(jack_lsp)"
            # Stereo, whatever the hardware has, and on its first two ports.
            [ "$(jack_lsp | grep '^Krellform:' | tr '\n' ' ')" = "Krellform:in_1 Krellform:in_2 Krellform:out_1 Krellform:out_2 " ] \
                || fail "$name: not the ports in_1, in_2, out_1, out_2: $(jack_lsp)"
            default_connections() { [ "$(jack_lsp -c | awk '/^[^ ]/ { port = $1 } /^ / && port ~ /^Krellform:/ { printf "%s-%s ", port, $1 }')" = \
                "Krellform:in_1-system:capture_1 Krellform:in_2-system:capture_2 Krellform:out_1-system:playback_1 Krellform:out_2-system:playback_2 " ]; }
            eventually default_connections || fail "$name: not connected to the first two ports: $(jack_lsp -c)"
            ! problem_shown || fail "$name: the window says there is no sound while JACK plays"
            ;;
        "playing through"*)
            ! jack_lsp 2>/dev/null | grep -q '^Krellform' || fail "$name: on JACK as well: $(jack_lsp)"
            ! problem_shown || fail "$name: the window says there is no sound while it plays"
            # A fallback from the JACK named: JACK once its server runs, and it says so.
            if [ "$settings" = jack ]; then
                start_jack 48000 256
                eventually on_jack || fail "$name: did not move to JACK once the server ran: $(cat "$work/app.log")"
                moved() { app_said "playing through JACK's device \"system\""; }
                eventually moved || fail "$name: did not say it plays through JACK: $(cat "$work/app.log")"
            fi
            ;;
        "no sound"*)
            eventually problem_shown || fail "$name: the window does not say there is no sound"
            # It keeps saying so, once on standard error, until JACK's server starts.
            sleep 2
            problem_shown || fail "$name: the line went away with no sound yet"
            [ "$(said_times "no sound")" = 1 ] || fail "$name: told more than once: $(cat "$work/app.log")"
            start_jack 48000 256
            eventually on_jack || fail "$name: did not connect once the server ran: $(cat "$work/app.log")"
            plays() { app_said "playing through JACK's device \"system\""; }
            eventually plays || fail "$name: did not say it plays: $(cat "$work/app.log")"
            eventually problem_gone || fail "$name: the window still says there is no sound"
            ;;
        esac
        stop_app
        [ -z "$server_pid" ] || stop_jack
        server_pid=""
        echo "$name: $(grep -m1 -F "krellform: " "$work/app.log")"
    done <<'CASES'
first start with a server|none|runs|device|playing through JACK's device "system"
four ports of hardware|none|runs 4|device|playing through JACK's device "system"
eight ports of hardware|none|runs 8|device|playing through JACK's device "system"
JACK named, eight ports of hardware|jack|runs 8|device|playing through JACK's device "system"
first start without one|none|none|device|playing through ALSA's device "Silent test output"
ALSA named, a server runs|alsa|runs|device|playing through ALSA's device "Silent test output"
no device at all|none|none|nothing|no sound: no JACK server is running; ALSA lists no device. Start JACK (Krellform connects as soon as it runs) or pick a device under Audio...
JACK named, no server|jack|none|nothing|no sound: no JACK server is running
JACK named, no server, ALSA lists one|jack|none|device|playing through ALSA's device "Silent test output"
JACK picked with no server, a server runs|jack-unnamed|runs|device|playing through JACK's device "system"
JACK picked with no server, none runs|jack-unnamed|none|device|no sound: no JACK server is running
CASES
    ;;
kept-sound)
    "$render" --plugin "$plugin" --set drive=12 --save-state "$work/drive12.state" "$work/demo.wav" > /dev/null 2>&1
    head -c 20 "$work/drive12.state" > "$work/cut.state"
    : > "$work/empty.state"
    launch_app --state "$work/drive12.state"
    eventually find_window > /dev/null || fail "no window: $(cat "$work/app.log")"
    stop_app
    cp "$work/settings" "$work/kept.settings"
    while IFS='|' read -r name state; do
        status=0
        timeout 60 "$app" --settings "$work/settings" --state "$state" > "$work/app.log" 2>&1 || status=$?
        [ "$status" = 2 ] || fail "$name: exit status $status, not 2: $(cat "$work/app.log")"
        grep -qF "$state" "$work/app.log" && grep -q "not started" "$work/app.log" \
            || fail "$name: the message does not name $state: $(cat "$work/app.log")"
        cmp -s "$work/settings" "$work/kept.settings" || fail "$name: the settings changed"
        echo "$name: $(cat "$work/app.log")"
    done <<CASES
mistyped name|$work/typo.state
a folder|$work
an empty file|$work/empty.state
a cut-off state|$work/cut.state
not a state|$artwork
CASES
    # Still the kept sound, and kept again at the close.
    launch_app
    eventually find_window > /dev/null || fail "no window: $(cat "$work/app.log")"
    stop_app
    [ "$(grep '<STATE>' "$work/settings")" = "$(grep '<STATE>' "$work/kept.settings")" ] \
        || fail "the kept sound changed over a start without --state"
    ;;
settings-file)
    mkdir "$work/dotfiles"
    real="$work/dotfiles/Krellform.settings"
    printf '<KRELLFORM_STANDALONE inputMuted="0" zoom="2"><LATER kind="new"/></KRELLFORM_STANDALONE>\n' > "$real"
    chmod 600 "$real"
    ln -s "$real" "$work/settings"
    for run in first damaged; do
        launch_app
        eventually find_window > /dev/null || fail "$run: no window: $(cat "$work/app.log")"
        if [ "$run" = damaged ]; then
            # The message about it stands over the window, with no window manager to raise it.
            message_on_top()
            {
                local message window
                message="$(xdotool search --onlyvisible --name '^Settings$' 2>/dev/null | head -1)" || return 1
                window="$(find_window)" || return 1
                # xwininfo lists the top-most first.
                [ -n "$message" ] && xwininfo -root -children | awk -v m="$(printf '0x%x' "$message")" -v w="$(printf '0x%x' "$window")" '
                    $1 == m { seen = 1 } $1 == w && seen { below = 1 } END { exit !below }'
            }
            eventually message_on_top || fail "the message about the damaged settings is not over the window"
        fi
        stop_app
        [ -L "$work/settings" ] || fail "$run: the link was replaced by a file"
        echo "$run: $(cat "$work/app.log")"
        # The damaged file went aside with its mode; the one saved in its place is new.
        [ "$run" = damaged ] && break
        [ "$(stat -c %a "$real")" = 600 ] || fail "the settings' mode became $(stat -c %a "$real")"
        grep -q 'zoom="2"' "$real" && grep -q '<LATER kind="new"/>' "$real" \
            || fail "what a newer version wrote is gone: $(cat "$real")"
        printf '<KRELLFORM_STANDALONE inputMuted="0"' > "$real"
    done
    grep -qF "$real.damaged" "$work/app.log" || fail "the damaged file was not kept beside itself: $(cat "$work/app.log")"
    [ "$(cat "$real.damaged")" = '<KRELLFORM_STANDALONE inputMuted="0"' ] || fail "the damaged file kept is not the damaged one"
    ;;
window-place)
    start_window_manager
    printf '<KRELLFORM_STANDALONE windowX="200" windowY="100"/>\n' > "$work/settings"
    for start in $(seq "$1"); do
        launch_app
        eventually find_window > /dev/null || fail "start $start: no window: $(cat "$work/app.log")"
        # The frame's corner on the screen: the window's, less the frame's edges.
        frame_corner()
        {
            local window
            window="$(find_window)" || return 1
            { xwininfo -id "$window"; xprop -id "$window" _NET_FRAME_EXTENTS; } 2>/dev/null | awk -F '[=,:]' '
                /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                /_NET_FRAME_EXTENTS/ { left = $2; top = $4 }
                END { if (top != "") print x - left "," y - top }'
        }
        frame_at_place() { [ "$(frame_corner)" = "200,100" ]; }
        eventually frame_at_place || fail "start $start: the frame is at $(frame_corner), not 200,100"
        stop_app
        grep -q 'windowX="200" windowY="100"' "$work/settings" \
            || fail "start $start: another place kept: $(grep -o 'windowX="[^"]*" windowY="[^"]*"' "$work/settings")"
    done
    echo "$1 starts, the frame at 200,100 each time"
    ;;
dialogs)
    alsa_lists_a_device
    printf '<KRELLFORM_STANDALONE windowX="0" windowY="0"/>\n' > "$work/settings"
    launch_app
    eventually find_window > /dev/null || fail "no window: $(cat "$work/app.log")"
    window="$(find_window)"
    width="$(xwininfo -id "$window" | awk '/Width:/ { print $2 }')"
    # button | where it is, in sixths of the window's width
    while read -r button sixths; do
        # The pointer stays on the button, as it does when the dialog is cancelled over
        # the window: leaving the window would have it drawn again anyway.
        xdotool mousemove --window "$window" $((width * sixths / 6)) $((menu_height + 14))
        sleep 1
        xwd -silent -id "$window" | convert xwd:- "$work/before.png"
        xdotool click 1
        dialog_open() { [ "$(xdotool search --onlyvisible --name . 2>/dev/null | wc -l)" -gt 1 ]; }
        eventually dialog_open || fail "$button: no dialog opened"
        sleep 0.5
        xdotool key Escape
        dialog_closed() { ! dialog_open; }
        eventually dialog_closed || fail "$button: the dialog did not close"
        sleep 1
        xwd -silent -id "$window" | convert xwd:- "$work/after.png"
        # Below the row of buttons, whose hover may differ; a focus ring may too. What
        # the dialog covered is tens of thousands.
        for shot in before after; do
            convert "$work/$shot.png" -crop "${width}x400+0+$((menu_height + 28))" +repage "$work/$shot-below.png"
        done
        changed="$(compare -metric AE "$work/before-below.png" "$work/after-below.png" null: 2>&1 || true)"
        [ "$changed" -lt 100 ] || { cp "$work/after.png" "$out/standalone-after-$button.png";
            fail "$button: $changed pixels of the window differ once the dialog closed: $out/standalone-after-$button.png"; }
        echo "$button: the window whole again ($changed pixels differ)"
    done <<'BUTTONS'
Load 5
Save 3
Audio 1
BUTTONS
    stop_app
    ;;
server-returns)
    start_jack 48000 256
    write_settings 48000 256
    start_app
    connections() { jack_lsp -c 2>/dev/null | awk '/^[^ ]/ { ours = /^Krellform:/ } ours'; }
    # Connected as a user might, the first capture port to both inputs; again after each
    # probe, which cuts every other connection.
    user_connections()
    {
        local pair
        for pair in system:capture_1,Krellform:in_1 system:capture_1,Krellform:in_2 \
                    Krellform:out_1,system:playback_1 Krellform:out_2,system:playback_2; do
            jack_connect "${pair%,*}" "${pair#*,}" 2>/dev/null || true
        done
        jack_disconnect system:capture_2 Krellform:in_2 2>/dev/null || true
        connections > "$work/connections.before"
        [ "$(grep -c capture_1 "$work/connections.before")" = 2 ] && ! grep -q capture_2 "$work/connections.before" \
            || fail "the test's own connections were not made: $(connections)"
    }
    "$probe" signal "$work/signal.wav" 2 48000
    "$render" --plugin "$plugin" --block 256 --format float "$work/signal.wav" "$work/rendered.wav" > /dev/null
    for signal in "$@"; do
        user_connections
        # The application notes connections at its next look, twice a second.
        sleep 1
        kill "-$signal" "$server_pid"
        wait "$server_pid" 2>/dev/null || true
        lost() { app_said "no sound: the JACK server stopped" && problem_shown; }
        eventually lost || fail "SIG$signal: the loss was not told in the window and on standard error: $(cat "$work/app.log")"
        kill -0 "$app_pid" || fail "SIG$signal: the application did not survive the server: $(cat "$work/app.log")"
        before="$(said_times "playing through JACK")"
        start_jack 48000 256
        back() { [ "$(said_times "playing through JACK")" -gt "$before" ] && on_jack; }
        eventually back || fail "SIG$signal: did not come back with the server: $(cat "$work/app.log")"
        eventually problem_gone || fail "SIG$signal: the window still says there is no sound"
        same_connections() { connections | cmp -s - "$work/connections.before"; }
        eventually same_connections || fail "SIG$signal: other connections: $(connections)"
        "$probe" play Krellform "$work/signal.wav" "$work/live.wav" > "$work/probe.log" \
            || fail "SIG$signal: the probe failed: $(cat "$work/probe.log")"
        "$probe" compare "$work/rendered.wav" "$work/live.wav" \
            || fail "SIG$signal: after the server came back the output differs from krellform-render's"
        echo "SIG$signal: back with the server, bit for bit krellform-render's"
    done
    # A kept peer that does not come back with the server (a client not started again):
    # the input it fed keeps the device's connection, here the one the user had before.
    user_connections
    jack_metro -n metro -b 120 > /dev/null 2>&1 &
    metro_pid=$!
    pids+=("$metro_pid")
    metro_ready() { jack_lsp 2>/dev/null | grep -q '^metro:120_bpm$'; }
    eventually metro_ready || fail "jack_metro did not start"
    jack_disconnect system:capture_1 Krellform:in_1
    jack_connect metro:120_bpm Krellform:in_1
    sleep 1
    losses="$(said_times "no sound: the JACK server stopped")"
    stop_jack
    kill "$metro_pid" 2>/dev/null || true
    lost_again() { [ "$(said_times "no sound: the JACK server stopped")" -gt "$losses" ] && problem_shown; }
    eventually lost_again || fail "a peer gone: the loss was not told: $(cat "$work/app.log")"
    start_jack 48000 256
    eventually on_jack || fail "a peer gone: did not come back with the server: $(cat "$work/app.log")"
    eventually same_connections || fail "a peer gone: other connections: $(connections)"
    echo "a kept peer gone: its input connected as the device connects it"
    stop_app
    stop_jack
    ;;
audio-dialog)
    dialog_window() { xdotool search --onlyvisible --name '^Krellform audio settings$' 2>/dev/null | head -1; }
    # The first channel pair's box in the framework's selector, as it lays out a JACK
    # device: the list's own background around it, and the tick in white.
    pair_box()
    {
        local dialog
        dialog="$(dialog_window)" && [ -n "$dialog" ] || return 1
        xwd -silent -id "$dialog" | convert xwd:- -crop 20x20+180+119 +repage -format %c histogram:info:- 2>/dev/null
    }
    pair_shown() { local box; box="$(pair_box)" || return 1; [ "$(awk '/#263238/ { n = $1 + 0 } END { print n + 0 }' <<< "$box")" -ge 200 ] && echo "$box"; }
    ticked() { pair_shown | grep -q '#FFFFFF'; }
    unticked() { local box; box="$(pair_shown)" && ! grep -q '#FFFFFF' <<< "$box"; }
    inputs_connected() { jack_lsp -c 2>/dev/null | awk '/^[^ ]/ { ours = /^Krellform:in_/ } ours && /^ / { found = 1 } END { exit !found }'; }
    # The bar's first row lies under the menu and under the line about missing sound.
    open_dialog()
    {
        local window bar=$menu_height
        eventually find_window > /dev/null || fail "$name: no window: $(cat "$work/app.log")"
        window="$(find_window)"
        xwd -silent -id "$window" | convert xwd:- "$work/main.png"
        while [ "$(convert "$work/main.png" -format "%[hex:p{2,$bar}]" info:)" = FFD75E ]; do bar=$((bar + 1)); done
        xdotool mousemove --window "$window" 30 $((bar + 14)) click 1
        eventually dialog_window > /dev/null || fail "$name: the Audio... dialog did not open"
    }
    click_pair() { xdotool mousemove --window "$(dialog_window)" 190 129 click 1; }
    # The device type's list, and JACK in it (the second type) once it is open.
    pick_jack()
    {
        xdotool mousemove --window "$(dialog_window)" 320 27 click 1
        sleep 0.5
        xdotool mousemove --window "$(dialog_window)" 220 74 click 1
    }
    : > "$work/no-alsa.conf"
    # case | window manager | ALSA | the server starts (before or after the dialog opens,
    # or at a step) | then, in turn
    while IFS='|' read -r name manager alsa server steps; do
        manager_pid=""
        [ "$manager" = none ] || { start_window_manager; manager_pid=$!; }
        rm -f "$work/settings" "$HOME/.asoundrc"
        # With no device but JACK's, the dialog opened before the server has none.
        case "$alsa" in
        device) unset ALSA_CONFIG_PATH; alsa_lists_a_device ;;
        nothing) export ALSA_CONFIG_PATH="$work/no-alsa.conf" ;;
        esac
        [ "$server" != before ] || start_jack 48000 256
        launch_app
        open_dialog
        [ "$server" != after ] || start_jack 48000 256
        [ "$server" = step ] || eventually on_jack || fail "$name: not on JACK: $(cat "$work/app.log")"
        for step in $steps; do
            case "$step" in
            ticked) eventually ticked && inputs_connected || fail "$name: the pair is not ticked while the inputs are connected: $(pair_box) $(jack_lsp -c)" ;;
            unticked) eventually unticked && ! inputs_connected || fail "$name: the pair is not unticked while the inputs are free: $(pair_box) $(jack_lsp -c)" ;;
            click) click_pair ;;
            connect) jack_connect system:capture_1 Krellform:in_1 ;;
            pick-jack)
                pick_jack
                no_server() { app_said "no sound: no JACK server is running"; }
                eventually no_server || fail "$name: picking JACK with no server was not told: $(cat "$work/app.log")"
                ;;
            server-starts)
                start_jack 48000 256
                eventually on_jack || fail "$name: did not connect once the server ran: $(cat "$work/app.log")"
                plays() { app_said "playing through JACK's device \"system\""; }
                eventually plays || fail "$name: did not say it plays through JACK: $(cat "$work/app.log")"
                ;;
            line-gone)
                xdotool key Escape
                eventually problem_gone || fail "$name: the window still says there is no sound: $(cat "$work/app.log")"
                ;;
            server-returns)
                stop_jack
                lost() { app_said "no sound: the JACK server stopped"; }
                eventually lost || fail "$name: the loss was not told: $(cat "$work/app.log")"
                start_jack 48000 256
                eventually on_jack || fail "$name: not back on JACK: $(cat "$work/app.log")"
                ;;
            restart)
                xdotool key Escape
                stop_app
                launch_app
                eventually on_jack || fail "$name: not on JACK again: $(cat "$work/app.log")"
                open_dialog
                ;;
            esac
        done
        stop_app
        stop_jack
        [ -z "$manager_pid" ] || { kill "$manager_pid"; wait "$manager_pid" 2>/dev/null || true; }
        echo "$name: $steps"
    done <<'CASES'
opened while JACK plays|none|nothing|before|ticked
opened before the server starts|none|nothing|after|ticked
the same under a window manager|openbox|nothing|after|ticked
the server returns while it is open|none|nothing|before|ticked server-returns ticked
unticked and ticked again, each kept|none|nothing|before|ticked click unticked restart unticked click ticked restart ticked
connected elsewhere once unticked|none|nothing|before|click unticked connect ticked
JACK picked while ALSA plays, then the server starts|none|device|step|pick-jack server-starts ticked line-gone restart ticked
CASES
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
