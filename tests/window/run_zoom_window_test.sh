#!/usr/bin/env bash
# Opens the built plug-in's editor in a real window at each zoom, as the user's choice, a
# host's scale, a host's resizing, the desktop's settings and a small screen ask for it, and
# checks that each screenshot is the 1x one enlarged exactly, and that the pointer still
# lands on the controls. The screenshots are kept in <output dir>.
#
# usage: run_zoom_window_test.sh <host> <Krellform.vst3, Krellform.so or Krellform.clap> <output dir>
set -euo pipefail

host="$1" plugin="$2" out="$3"
mkdir -p "$out"
work="$(mktemp -d)"
test_name="zoom window test"
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"

start_private_desktop -screen 0 1920x1440x24

# The user's settings and desktop stay out of it.
export XDG_CONFIG_HOME="$work/config"
unset GDK_SCALE
mkdir -p "$XDG_CONFIG_HOME/Krellform"
choose_zoom() { echo "<KRELLFORM_PREFERENCES zoom=\"$1\"/>" > "$XDG_CONFIG_HOME/Krellform/Krellform.preferences"; }
forget_zoom() { rm -f "$XDG_CONFIG_HOME/Krellform/Krellform.preferences"; }

eval "$("$host" --layout)"

# Opens the editor (host arguments before the plug-in), waits until the window shows the
# title of the artwork at the expected zoom and the legacy cell lit by the editor's first
# poll, and keeps its screenshot as <name>.png.
open_editor()
{
    local name="$1" zoom="$2" word
    shift 2
    coproc HOST { exec "$host" "$@" "$plugin" 2> "$work/host.log"; }
    # Bash forgets the coprocess's id once it has ended.
    host_pid="$HOST_PID"
    pids+=("$host_pid")
    read -r -t 30 word window <&"${HOST[0]}" && [ "$word" = window ] \
        || fail "$name: the host did not open a window: $(cat "$work/host.log")"
    screenshot="$out/$name.png"
    convert "$work/artwork2x.png" -scale "$((zoom * 100))%" -crop "$((229 * zoom))x$((56 * zoom))+0+0" +repage "$work/title.png"
    shows_title()
    {
        xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$screenshot" 2>/dev/null || return 1
        convert "$screenshot" -alpha off -crop "$((229 * zoom))x$((56 * zoom))+0+0" +repage "$work/actual-title.png"
        [ "$(compare -metric AE "$work/title.png" "$work/actual-title.png" null: 2>&1)" = 0 ] || return 1
        read -r x y _ <<< "$cell_0"
        [ "$(convert "$screenshot" -format "%[hex:u.p{$((zoom * (x + 1))),$((zoom * (y + 1)))}]" info:)" = 472E2E ]
    }
    eventually shows_title || fail "$name: the editor did not show the artwork at ${zoom}x; it is $(identify -format %wx%h "$screenshot" 2>/dev/null)"
}

close_editor()
{
    echo quit >&"${HOST[1]}"
    cat <&"${HOST[0]}" > /dev/null || true
    wait "$host_pid" || fail "the host failed: $(cat "$work/host.log")"
}

size_is()
{
    local size
    size="$(identify -format %wx%h "$screenshot")"
    [ "$size" = "$1" ] || fail "$(basename "$screenshot" .png): the window is $size, not $1"
}

# Resizes the editor as a user dragging the host's window does, to <width>x<height>, and
# checks that it took the whole zoom given, that the window is that size and that its
# picture is the 1x one enlarged; the screenshot is kept as resized-<width>x<height>.png.
# The host's command is resize unless given.
resize_to()
{
    local offered="$1" zoom="$2" command="${3:-resize}" word width height size=""
    echo "$command ${offered/x/ }" >&"${HOST[1]}"
    read -r -t 10 word width height <&"${HOST[0]}" && [ "$word" = size ] || fail "offered $offered: the host did not answer"
    [ "${width}x${height}" = "$((230 * zoom))x$((328 * zoom))" ] \
        || fail "offered $offered: the editor took ${width}x${height}, not ${zoom}x"
    screenshot="$out/resized-$offered.png"
    window_has_size()
    {
        size="$(xwd -silent -id "$window" 2>/dev/null | convert xwd:- -format %wx%h info: 2>/dev/null)" || return 1
        [ "$size" = "${width}x${height}" ]
    }
    eventually window_has_size || fail "offered $offered: the window is $size, not ${width}x${height}"
    enlarges_exactly "$zoom"
}

# Every pixel against the 1x screenshot enlarged; the 1x window's last column, which the
# framework's renderer softens, is left out in its copies. Screenshots are taken again
# while the window may still be drawing.
enlarges_exactly()
{
    local zoom="$1" geometry="$((229 * $1))x$((328 * $1))+0+0" differing=""
    convert "$out/1x.png" -alpha off -scale "$((zoom * 100))%" -crop "$geometry" +repage "$work/expected.png"
    same_as_expected()
    {
        xwd -silent -id "$window" 2>/dev/null | convert xwd:- "$screenshot" 2>/dev/null || return 1
        convert "$screenshot" -alpha off -crop "$geometry" +repage "$work/actual.png"
        differing="$(compare -metric AE "$work/expected.png" "$work/actual.png" null: 2>&1)" || true
        [ "$differing" = 0 ]
    }
    eventually same_as_expected \
        || fail "$(basename "$screenshot" .png): $differing pixels differ from the 1x window enlarged ${zoom} times"
}

convert "$(dirname "${BASH_SOURCE[0]}")/../../resources/Krellform.png" -alpha off -scale 200% "$work/artwork2x.png"
xdotool mousemove 1900 1400

open_editor 1x 1
size_is 230x328
close_editor

for zoom in 2 3 4; do
    choose_zoom "$zoom"
    open_editor "${zoom}x" "$zoom"
    size_is "$((230 * zoom))x$((328 * zoom))"
    enlarges_exactly "$zoom"
    close_editor
done

# At 3x the pointer lands on the 12 dB cell through the zoom (the CLAP host has no report).
if [[ "$plugin" != *.clap ]]; then
    choose_zoom 3
    open_editor 3x-click 3
    read -r cell_x cell_y cell_w cell_h <<< "$cell_2"
    xdotool mousemove --window "$window" $((3 * (cell_x + cell_w / 2))) $((3 * (cell_y + cell_h / 2))) click 1
    xdotool mousemove 1900 1400
    mode_is_12dB()
    {
        local word name value result=""
        echo report >&"${HOST[1]}"
        while read -r -t 5 word name value <&"${HOST[0]}"; do
            [ "$word" = end ] && break
            [ "$name" = FilterMode ] && result="$value"
        done
        [ "$result" = 1 ]
    }
    eventually mode_is_12dB || fail "a click on the 12 dB cell at 3x did not select it"
    close_editor
fi

# What the screen asks for, while the user has chosen nothing.
forget_zoom
# The framework's VST2 hosting neither sets a scale nor resizes the editor.
resizable_by_host=false
[[ "$plugin" == *.so ]] || resizable_by_host=true
if $resizable_by_host; then
    open_editor host-scale-1.5 2 --scale 1.5
    size_is 460x656
    enlarges_exactly 2
    close_editor
    open_editor host-scale-1.4 1 --scale 1.4
    size_is 230x328
    close_editor
fi

GDK_SCALE=2 open_editor gdk-scale-2 2
size_is 460x656
close_editor

# Where xrdb puts the resources.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t288\n'

open_editor xft-dpi-288 3
size_is 690x984
enlarges_exactly 3
close_editor
xprop -root -remove RESOURCE_MANAGER

# A host resizing the window gets the whole multiple nearest to the size it offers, by the
# side offered less, from 1x to what fits the screen (2.5x is taken up); the zoom follows.
# The framework's VST3 hosting sizes its window to the offer before it asks the view, and
# a window that shrinks and grows back around an editor that stays the same size misses
# part of its repaint now and then on this X server: each offer at the same zoom is larger.
if $resizable_by_host; then
    open_editor host-resize 1
    while read -r offered zoom; do
        resize_to "$offered" "$zoom"
    done <<'EOF'
460x656 2
300x428 1
575x820 3
760x1080 3
1000x1400 4
690x984 3
2000x3000 4
700x400 1
EOF
    # A CLAP host that sets a size without asking first is asked for the size the editor took.
    [[ "$plugin" != *.clap ]] || resize_to 600x860 3 set-size
    close_editor
fi

# A screen too small for the choice gets the largest zoom that fits it, and so does a host
# that offers more.
start_private_desktop -screen 0 1024x768x24
choose_zoom 4
open_editor small-screen 2
size_is 460x656
if $resizable_by_host; then
    resize_to 920x1312 2
    resize_to 300x428 1
fi
close_editor

echo "zoom window test passed; screenshots in $out"
