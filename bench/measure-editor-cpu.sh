#!/usr/bin/env bash
# The editor's CPU at each zoom, idle and while the host automates a parameter before every
# block: the built plug-in in the window test's host on a private X server, its process's
# CPU time over a few seconds per case. The zooms take turns within each round, so that
# the machine's load falls on all of them alike; the figures are the means over the rounds.
#
# usage: measure-editor-cpu.sh <krellform_editor_window_host> <Krellform.vst3 or .so> [seconds] [rounds]
set -euo pipefail

host="$1" plugin="$2" seconds="${3:-5}" rounds="${4:-3}"
work="$(mktemp -d)"
test_name="editor CPU"
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/TestProcesses.sh"
start_private_desktop -screen 0 1920x1440x24
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Krellform"
ticks_per_second="$(getconf CLK_TCK)"

# User and system time of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure()
{
    local zoom="$1" mode="$2" word window before after
    echo "<KRELLFORM_PREFERENCES zoom=\"$zoom\"/>" > "$XDG_CONFIG_HOME/Krellform/Krellform.preferences"
    coproc HOST { exec "$host" "$plugin" 2> "$work/host.log"; }
    local pid="$HOST_PID"
    pids+=("$pid")
    read -r -t 30 word window <&"${HOST[0]}" || fail "the host did not open a window: $(cat "$work/host.log")"
    sleep 2
    [ "$mode" = idle ] || echo automate >&"${HOST[1]}"
    sleep 0.5
    before="$(cpu_ticks "$pid")"
    sleep "$seconds"
    after="$(cpu_ticks "$pid")"
    echo quit >&"${HOST[1]}"
    cat <&"${HOST[0]}" > /dev/null || true
    wait "$pid" || true
    awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

declare -A total
for round in $(seq "$rounds"); do
    for mode in idle automated; do
        for zoom in 1 2 4; do
            percent="$(measure "$zoom" "$mode")"
            echo "round $round, $mode, ${zoom}x: $percent% of a core"
            total[$mode,$zoom]="$(awk -v a="${total[$mode,$zoom]:-0}" -v b="$percent" 'BEGIN { print a + b }')"
        done
    done
done

for mode in idle automated; do
    for zoom in 1 2 4; do
        awk -v m="$mode" -v z="$zoom" -v t="${total[$mode,$zoom]}" -v one="${total[$mode,1]}" -v n="$rounds" \
            'BEGIN { printf "%-9s %dx: %6.2f%% of a core, %.2f times 1x\n", m, z, t / n, (one > 0 ? t / one : 0) }'
    done
done
