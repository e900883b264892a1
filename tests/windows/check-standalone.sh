#!/usr/bin/env bash
# The Windows application under Wine on the X display it is given: it starts, shows the
# plug-in's editor in its window at the zoom the prefix's resolution asks for (ZOOM, 1
# unless given) with the executable's icon, and exits cleanly when the window is closed
# as a user closes it. The screenshot is kept as OUTPUT_DIR/standalone.png at 1x, and as
# OUTPUT_DIR/standalone-<ZOOM>x.png otherwise, where the editor must be the 1x one's
# enlarged, pixel for pixel.
#
# usage: check-standalone.sh WINE_PREFIX Krellform.exe Krellform.png OUTPUT_DIR [ZOOM]
set -euo pipefail

prefix="$1" program="$2" artwork="$3" out="$4" zoom="${5:-1}"
screenshot="$out/standalone.png"
[ "$zoom" = 1 ] || screenshot="$out/standalone-${zoom}x.png"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mkdir -p "$out"
work="$(mktemp -d /tmp/krellform-wine-standalone.XXXXXX)"
app=""
cleanup()
{
    [ -z "$app" ] || kill "$app" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail()
{
    echo "standalone under Wine: $*" >&2
    exit 1
}

eventually()
{
    local deadline=$((SECONDS + 60))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# The prefix first (on a loaded machine its first start alone can take most of a minute),
# so that the wait for the window below is the application's alone.
"$here/run-under-wine.sh" "$prefix" || fail "no Wine prefix at $prefix"

# Settings of this run's own, inside the prefix's profile but in a fresh file.
"$here/run-under-wine.sh" "$prefix" "$program" --settings "$work/settings" > "$work/app.log" 2>&1 &
app=$!

find_window() { xdotool search --onlyvisible --name '^Krellform$' 2>/dev/null | grep -m1 .; }
convert "$artwork" -alpha off -scale "$((200 * zoom))%" -crop "$((229 * zoom))x$((56 * zoom))+0+0" +repage "$work/expected.png"
# The editor's title at twice the artwork's size times the zoom, at the bottom of the
# window's area under the application's bar; at a resolution above 96 DPI the window's
# size is rounded up a pixel or two beyond the editor, whose top is then $editor_top.
editor_shows()
{
    local window height margin
    window="$(find_window)" || return 1
    xwd -silent -id "$window" | convert xwd:- "$screenshot" || return 1
    height="$(identify -format %h "$screenshot")"
    [ "$height" -gt $((328 * zoom + 2)) ] || return 1
    for margin in 0 1 2; do
        editor_top=$((height - 328 * zoom - margin))
        convert "$screenshot" -alpha off -crop "$((229 * zoom))x$((56 * zoom))+0+$editor_top" +repage "$work/actual.png"
        [ "$(compare -metric AE "$work/expected.png" "$work/actual.png" null: 2>&1)" = 0 ] && return 0
    done
    return 1
}
eventually editor_shows || fail "the editor is not in the window at ${zoom}x (screenshot $screenshot): $(cat "$work/app.log")"

# The whole editor against the 1x one enlarged, but for the 1x picture's last column,
# which the framework's renderer softens; the editor is painted by then, its poll done.
if [ "$zoom" != 1 ]; then
    one="$(identify -format %h "$out/standalone.png")" differing=""
    convert "$out/standalone.png" -alpha off -crop "229x328+0+$((one - 328))" +repage -scale "$((zoom * 100))%" "$work/expected-editor.png"
    enlarged_exactly()
    {
        local window
        window="$(find_window)" || return 1
        xwd -silent -id "$window" | convert xwd:- "$screenshot" || return 1
        convert "$screenshot" -alpha off -crop "$((229 * zoom))x$((328 * zoom))+0+$editor_top" +repage "$work/actual-editor.png"
        differing="$(compare -metric AE "$work/expected-editor.png" "$work/actual-editor.png" null: 2>&1)" || true
        [ "$differing" = 0 ]
    }
    eventually enlarged_exactly || fail "at ${zoom}x, $differing pixels of the editor differ from the 1x one enlarged (screenshot $screenshot)"
fi

# The window's icon is the executable's, which Wine hands on to the X display as a
# desktop reads it: its 32-pixel image (64 at 2x), opaque points across it, as drawn.
side=$((32 * zoom))
icon="$(dirname "$artwork")/icons/krellform-$side.png"
xprop -notype -id "$(find_window)" 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n' > "$work/window-icon"
[ "$(sed -n 1,2p "$work/window-icon" | tr '\n' x)" = "${side}x${side}x" ] \
    || fail "the window's icon is not $side pixels: $(head -c 200 "$work/window-icon")"
for point in 16,0 16,5 6,12 25,20 16,31; do
    x=$((zoom * ${point%,*})) y=$((zoom * ${point#*,}))
    shown="$(printf '%08X' "$(sed -n "$((3 + y * side + x))p" "$work/window-icon")")"
    drawn="$(convert "$icon" -format "%[hex:p{$x,$y}]" info:)"
    # ARGB on the display, RGBA from the file.
    [ "${shown:2}${shown:0:2}" = "$drawn" ] || fail "the window's icon is not Krellform's: $shown at $x,$y, drawn $drawn"
done

# Real key presses to the focused window (there is no window manager: Wine takes Alt+F4
# itself), repeated while the window stays, since a first one can come before Wine
# takes input.
close_window()
{
    local window
    window="$(find_window)" || return 0
    xdotool windowfocus "$window" key alt+F4 2>/dev/null || true
    sleep 1
    ! find_window > /dev/null
}
eventually close_window || fail "the window did not close on Alt+F4: $(cat "$work/app.log")"
wait "$app" || fail "the application exited with $?: $(cat "$work/app.log")"
app=""
grep -q '<STATE>' "$work/settings" || fail "the application kept no settings: $(cat "$work/app.log")"
echo "standalone under Wine passed at ${zoom}x; screenshot: $screenshot"
