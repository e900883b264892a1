#!/usr/bin/env bash
# The built LV2 bundle's editor in jalv on a private X server and JACK server (dummy
# driver): at GTK's scale 2, which jalv hands to the plug-in as ui:scaleFactor, the editor
# opens at 2x and is its 1x picture enlarged exactly; without it, at 1x. Screenshots are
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

# Runs jalv with the given GDK_SCALE (empty: none) and keeps the editor's screenshot.
screenshot_at()
{
    local scale="$1" size="$2" name="$3" run editor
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
    kill -INT "$run" 2>/dev/null || true
    wait "$run" 2>/dev/null || true
}

screenshot_at "" 230x328 1x
screenshot_at 2 460x656 scale-2
convert "$scratch/1x.png" -alpha off -scale 200% -crop 458x656+0+0 +repage "$scratch/expected.png"
convert "$scratch/scale-2.png" -alpha off -crop 458x656+0+0 +repage "$scratch/actual.png"
differing="$(compare -metric AE "$scratch/expected.png" "$scratch/actual.png" null: 2>&1)" || true
[ "$differing" = 0 ] || fail "at scale 2, $differing pixels differ from the 1x editor enlarged"
echo "jalv's scale 2 gives the editor at 2x, the 1x picture enlarged exactly; screenshots in $scratch"
