#!/usr/bin/env bash
# Runs a test program on a private X server with a window manager, as a desktop runs it.
#
# usage: run_with_display.sh <program> [arguments...]
set -euo pipefail

work="$(mktemp -d)"
test_name="$(basename "$1")"
source "$(dirname "${BASH_SOURCE[0]}")/../support/TestProcesses.sh"
start_private_desktop


"$@"
