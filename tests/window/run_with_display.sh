#!/usr/bin/env bash
# Runs a test program on a private X server with a window manager, as a desktop runs it.
#
# usage: run_with_display.sh <program> [arguments...]
set -euo pipefail

work="$(mktemp -d)"
test_name="$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"
start_private_display

openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
eventually wm_ready || fail "openbox did not start: $(cat "$work/openbox.log")"

"$@"
