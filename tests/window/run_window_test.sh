#!/usr/bin/env bash
# Opens the built plug-in's editor in a real window on a private X server with a window
# manager, drives it with real X input and checks the result through the host (the
# values and change gestures it receives) and a screenshot, which is kept as
# <output dir>/editor-window.png.
#
# usage: run_window_test.sh <host> <Krellform.vst3 or Krellform.so> <Krellform.png> <output dir>
set -euo pipefail

host="$1" plugin="$2" artwork="$3" out="$4"
mkdir -p "$out"
work="$(mktemp -d)"
test_name="window test"
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"
start_private_desktop


coproc HOST { exec "$host" "$plugin" 2> "$work/host.log"; }
pids+=("$HOST_PID")

# The host names its window; it is ours once a search for the title finds it visible.
read -r -t 30 word window <&"${HOST[0]}" && [ "$word" = window ] \
    || fail "the host did not open a window: $(cat "$work/host.log")"
window_is_visible()
{
    timeout 10 xdotool search --sync --onlyvisible --name '^Krellform window test$' 2>/dev/null | grep -qx "$window"
}
eventually window_is_visible || fail "window $window is not visible"

# The value of one parameter, as the host sees it (normalised).
parameter()
{
    local word name value result=""
    echo report >&"${HOST[1]}"
    while read -r -t 5 word name value <&"${HOST[0]}"; do
        [ "$word" = end ] && break
        [ "$name" = "$1" ] && result="$value"
    done
    echo "$result"
}

# What the plug-in sent the host since the last look gathers in $seen, one "kind name"
# line per event.
seen=""
read_events()
{
    local word kind name
    while read -r -t 5 word kind name <&"${HOST[0]}"; do
        [ "$word" = end ] && break
        seen+="$kind $name"$'\n'
    done
}
gather_events()
{
    echo events >&"${HOST[1]}"
    read_events
}

# Each run of values becomes one "value", as a drag sends as many as the pointer moves.
events_are()
{
    gather_events
    [ "$(printf '%s' "$seen" | uniq | paste -sd , - | sed 's/,/, /g')" = "$1" ]
}

# Waits for the events an input must send, then starts afresh.
expect_events()
{
    eventually events_are "$1" || fail "expected the plug-in to send \"$1\", not \"$(printf '%s' "$seen" | paste -sd , -)\""
    seen=""
}

is() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a - b < 1e-6 && b - a < 1e-6) }'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

drive_rose() { above "$(parameter Drive)" 0.5; }
filter_mode_is_12dB() { is "$(parameter FilterMode)" 1; }
mix_moved() { above "$(parameter Mix)" 0.8; }
mix_is_50() { is "$(parameter Mix)" 0.5; }

convert "$artwork" -alpha off -scale 200% "$work/artwork2x.png"

# Compares a region of the screenshot with the artwork at 2x. The window's last column is
# always left out: the framework's renderer softens it.
region_matches()
{
    local geometry="$1"
    convert "$work/artwork2x.png" -crop "$geometry" +repage "$work/expected.png"
    convert "$out/editor-window.png" -alpha off -crop "$geometry" +repage "$work/actual.png"
    [ "$(compare -metric AE "$work/expected.png" "$work/actual.png" null: 2>&1)" = 0 ]
}

pixel() { convert "$out/editor-window.png" -format "%[hex:u.p{$1,$2}]" info:; }

take_screenshot()
{
    xwd -silent -id "$window" | convert xwd:- "$out/editor-window.png" \
        && [ "$(identify -format %wx%h "$out/editor-window.png")" = 230x328 ]
}

# The plug-in's own window inside the host's is up once the artwork shows.
shows_title() { take_screenshot && region_matches 229x56+0+0; }
eventually shows_title || fail "the editor did not appear: $(cat "$work/host.log")"
is "$(parameter Drive)" 0 || fail "drive does not start at 0"

# Where the controls are: the rectangles the editor lays them out in.
eval "$("$host" --layout)"
read -r mix_x mix_y mix_w mix_h <<< "$bar_0"
read -r drive_x drive_y drive_w drive_h <<< "$bar_3"
read -r cell12_x cell12_y cell12_w cell12_h <<< "$cell_2"
drive_row=$((drive_y + drive_h / 2))
gather_events
seen=""

# Drag the drive bar from its left end to near its right end.
xdotool mousemove --window "$window" $((drive_x + 4)) $drive_row mousedown 1 \
    mousemove --window "$window" $((drive_x + 54)) $drive_row mousemove --window "$window" $((drive_x + 134)) $drive_row \
    mousemove --window "$window" $((drive_x + drive_w - 6)) $drive_row mouseup 1
eventually drive_rose || fail "drive did not rise: $(parameter Drive)"
expect_events "begin Drive, value Drive, end Drive"

xdotool mousemove --window "$window" $((cell12_x + cell12_w / 2)) $((cell12_y + cell12_h / 2)) click 1
eventually filter_mode_is_12dB || fail "filter mode is not 12 dB: $(parameter FilterMode)"
expect_events "begin FilterMode, value FilterMode, end FilterMode"

# Move mix away from its default, near its right end, then double-click it back there.
mix_point="$((mix_x + mix_w - 16)) $((mix_y + mix_h / 2))"
xdotool mousemove --window "$window" $mix_point click 1
eventually mix_moved || fail "mix did not move: $(parameter Mix)"
expect_events "begin Mix, value Mix, end Mix"
xdotool mousemove --window "$window" $mix_point click --repeat 2 --delay 80 1
eventually mix_is_50 || fail "mix did not return to 50: $(parameter Mix)"
# Each click is a gesture of its own, and so is the reset, which the window delivers
# after the second click; how many of them send a value depends on where the bar stood.
whole_gestures_ending_in_a_reset()
{
    gather_events
    printf '%s' "$seen" | uniq | paste -sd , - \
        | grep -Eqx '(begin Mix,(value Mix,)?end Mix,)*begin Mix,value Mix,end Mix'
}
eventually whole_gestures_ending_in_a_reset \
    || fail "the double-click sent \"$(printf '%s' "$seen" | paste -sd , -)\", not whole gestures ending in a reset"
seen=""

# Out of the way of the bubbles and tips, which fade; then the window must show the
# artwork at twice its size and the selected cell lit.
xdotool mousemove 630 470
screenshot_is_right()
{
    take_screenshot || return 1
    region_matches 229x56+0+0 || return 1      # rules, title, maker, MIX label
    region_matches 26x256+0+72 || return 1     # icons and the left ends of the frames
    region_matches 229x16+0+312 || return 1    # below the symmetry bar, with the version
    # Inside each cell: only the 12 dB one lit.
    local cell name lit=(1E2526 1E2526 472E2E) x y w h
    for cell in 0 1 2; do
        name="cell_$cell"
        read -r x y w h <<< "${!name}"
        [ "$(pixel $((x + 1)) $((y + 1)))" = "${lit[cell]}" ] || return 1
    done
}

eventually screenshot_is_right || fail "the screenshot $out/editor-window.png does not show the expected window"

# Closed in the middle of a drag, the editor ends the gesture it began; the host names
# what arrived while the window closed.
xdotool mousemove --window "$window" $((drive_x + 20)) $drive_row mousedown 1 \
    mousemove --window "$window" $((drive_x + 70)) $drive_row
expect_events "begin Drive, value Drive"
echo quit >&"${HOST[1]}"
read_events
[ "$seen" = "end Drive"$'\n' ] || fail "closed mid-drag, the plug-in sent \"$(printf '%s' "$seen" | paste -sd , -)\", not \"end Drive\""
wait "$HOST_PID" || fail "the host failed: $(cat "$work/host.log")"
echo "window test passed; screenshot: $out/editor-window.png"
