#!/usr/bin/env bash
# The CLAP module in a real CLAP host: clap-host (third_party/clap-host) loads it on a
# private JACK server (the dummy backend) with its window on a private X server. The
# host's audio client runs with the plug-in processing every cycle, its outputs reach
# the server's playback ports, and the plug-in's editor shows in the host's window.
#
# usage: ClapHostCheck.sh <clap-host> <Krellform.clap> <Krellform.png> <output dir>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/PrivateJackRegistry.sh"

host="$1" plugin="$2" artwork="$3" out="$4"
mkdir -p "$out"
work="$(mktemp -d /tmp/krellform-clap-host.XXXXXX)"
test_name="clap-host check"
eventually_seconds=20
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"

export JACK_DEFAULT_SERVER="krellform-clap-host-$$-$RANDOM"
export JACK_NO_AUDIO_RESERVATION=1
# The host's own settings, away from the user's: JACK's first device at 48 kHz.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_CONFIG_HOME/clap"
cat > "$XDG_CONFIG_HOME/clap/Clap Host.conf" <<SETTINGS
[Audio]
API=jack
DeviceIndex=0
SampleRate=48000
BufferSize=256
SETTINGS

start_private_display
openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
eventually wm_ready || fail "openbox did not start"

jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 > "$work/jackd.log" 2>&1 &
pids+=($!)
jack_ready() { jack_lsp 2>/dev/null | grep -q '^system:playback_1$'; }
eventually jack_ready || fail "jackd did not start: $(cat "$work/jackd.log")"

# Short options: Qt takes -plugin (and so --plugin) for a plug-in of its own.
"$host" -p "$plugin" -i 0 > "$work/host.log" 2>&1 &
host_pid=$!
pids+=("$host_pid")

# The host's audio client plays into both playback ports.
playing()
{
    jack_lsp -c 2>/dev/null > "$work/connections"
    grep -A1 '^system:playback_1$' "$work/connections" | grep -q 'RtApiJack:outport 0' \
        && grep -A1 '^system:playback_2$' "$work/connections" | grep -q 'RtApiJack:outport 1'
}
eventually playing || fail "the host's outputs never reached the playback ports: $(cat "$work/host.log")"

# The host's main window: of the windows of its class (its menu bar and the editor's
# among them), the largest.
find_window()
{
    xwininfo -root -tree 2>/dev/null | awk '
        /"Clap Host": \("clap-host" "Clap Host"\)/ {
            for (i = 1; i <= NF; ++i)
                if ($i ~ /^[0-9]+x[0-9]+\+/) {
                    split ($i, size, /[x+]/)
                    if (size[1] * size[2] > largest) { largest = size[1] * size[2]; window = $1 }
                }
        }
        END { if (window == "") exit 1; print window }'
}

eventually find_window > /dev/null || fail "no window of the host's: $(cat "$work/host.log")"

# The editor's title region, at the scale it opens at, somewhere in the host's window.
screenshot="$out/clap-host-window.png"
convert "$artwork" -alpha off -scale 200% -crop 229x56+0+0 +repage "$work/expected.png"
editor_shows()
{
    local window
    window="$(find_window)" || return 1
    xwd -silent -id "$window" | convert xwd:- -alpha off "$screenshot" || return 1
    compare -metric AE -subimage-search "$screenshot" "$work/expected.png" null: > "$work/compare.log" 2>&1
    [ "$(cut -d' ' -f1 "$work/compare.log")" = 0 ]
}
eventually editor_shows || fail "the plug-in's editor is not in the host's window; screenshot: $screenshot"

# Still playing a while later: the plug-in processes every cycle without taking the host down.
sleep 3
kill -0 "$host_pid" 2>/dev/null || fail "the host exited: $(cat "$work/host.log")"
playing || fail "the host stopped playing: $(cat "$work/host.log")"
echo "clap-host check passed; screenshot: $screenshot"
