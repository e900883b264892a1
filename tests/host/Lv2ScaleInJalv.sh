#!/usr/bin/env bash
# The built LV2 bundle's editor in jalv on a private X server and JACK server (dummy
# driver): at GTK's scale 2, which jalv hands to the plug-in as ui:scaleFactor, the editor
# opens at 2x and is its 1x picture enlarged exactly; without it, at 1x; and when the user
# resizes jalv's window, the editor takes the whole zoom that fits it. Screenshots are
# kept in <scratch dir>.
#
# usage: Lv2ScaleInJalv.sh <Krellform.lv2> <scratch dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/PrivateJackRegistry.sh"

bundle="$(realpath "$1")" scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch/home" "$scratch/lv2"
ln -s "$bundle" "$scratch/lv2/Krellform.lv2"
export HOME="$scratch/home" LV2_PATH="$scratch/lv2" XDG_CONFIG_HOME="$scratch/home/.config"
export JACK_DEFAULT_SERVER="krellform-lv2-scale-$$"
# The X server's scratch, removed at the end; the screenshots stay in $scratch.
work="$(mktemp -d)"
test_name="LV2 scale in jalv"
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"
start_private_desktop -screen 0 1920x1440x24

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$scratch/jackd.log" 2>&1 &
pids+=($!)
jack_wait --server "$JACK_DEFAULT_SERVER" --wait --timeout 20 > /dev/null 2>&1 \
    || fail "the JACK server did not start: $(cat "$scratch/jackd.log")"

# The plug-in's own window inside jalv's: the child whose size is the editor's at the zoom.
editor_window_of_size()
{
    local top
    top="$(xdotool search --onlyvisible --name 'Krellform' 2>/dev/null | head -1)" || return 1
    [ -n "$top" ] || return 1
    xwininfo -tree -id "$top" | awk -v size="$1" '$0 ~ " " size "\\+" { print $1; exit }' | grep .
}

# Runs jalv with the given GDK_SCALE (empty: none) and keeps the editor's screenshot; jalv
# is left running as $run, its editor's window as $editor.
screenshot_at()
{
    local scale="$1" size="$2" name="$3"
    if [ -n "$scale" ]; then
        GDK_SCALE="$scale" jalv.gtk3 --jack-name "krellform-scale-$$" urn:tarnwicksound:krellform > "$scratch/jalv-$name.log" 2>&1 &
    else
        env -u GDK_SCALE jalv.gtk3 --jack-name "krellform-scale-$$" urn:tarnwicksound:krellform > "$scratch/jalv-$name.log" 2>&1 &
    fi
    run=$!
    pids+=("$run")
    eventually_seconds=30 eventually editor_window_of_size "$size" > /dev/null \
        || fail "jalv at GDK_SCALE '$scale' shows no editor of $size: $(cat "$scratch/jalv-$name.log")"
    editor="$(editor_window_of_size "$size")"
    # Once the first poll has lit the legacy cell, the picture is complete.
    lit()
    {
        xwd -silent -id "$editor" | convert xwd:- "$scratch/$name.png" 2>/dev/null || return 1
        local zoom=$(( ${size%%x*} / 230 ))
        [ "$(convert "$scratch/$name.png" -format "%[hex:u.p{$((zoom * 205)),$((zoom * 221))}]" info:)" = 472E2E ]
    }
    eventually lit || fail "the editor in jalv at GDK_SCALE '$scale' did not finish drawing"
}

stop_jalv()
{
    kill -INT "$run" 2>/dev/null || true
    wait "$run" 2>/dev/null || true
}

# The top left of the screenshot <name>.png against the 1x one enlarged <zoom> times (the
# 1x picture's last column, which the framework's renderer softens, left out).
enlarges_exactly()
{
    local name="$1" zoom="$2" geometry="$((229 * $2))x$((328 * $2))+0+0"
    convert "$scratch/1x.png" -alpha off -scale "$((zoom * 100))%" -crop "$geometry" +repage "$scratch/expected.png"
    convert "$scratch/$name.png" -alpha off -crop "$geometry" +repage "$scratch/actual.png"
    differing="$(compare -metric AE "$scratch/expected.png" "$scratch/actual.png" null: 2>&1)" || true
    [ "$differing" = 0 ]
}

# Away from the editor, whose bars show their value where the pointer rests.
xdotool mousemove 1900 1400
screenshot_at "" 230x328 1x
# jalv takes the size the editor asks for as its window's least, so the window the user
# made larger stays so, the editor at the whole zoom in its top left.
xdotool windowsize "$(xdotool search --onlyvisible --name 'Krellform' | head -1)" 700 1100
resized()
{
    xwd -silent -id "$editor" | convert xwd:- "$scratch/resized.png" 2>/dev/null && enlarges_exactly resized 3
}
eventually resized || fail "jalv's window made 700 x 1100: $differing pixels differ from the 1x editor enlarged 3 times"
stop_jalv

screenshot_at 2 460x656 scale-2
stop_jalv
enlarges_exactly scale-2 2 || fail "at scale 2, $differing pixels differ from the 1x editor enlarged"
echo "jalv's scale 2 gives the editor at 2x, and a window made larger 3x, the 1x picture enlarged exactly; screenshots in $scratch"
