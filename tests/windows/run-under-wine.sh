#!/usr/bin/env bash
# Runs a cross-compiled Windows program under Wine, in a prefix of its own in the build
# tree: run-under-wine.sh PREFIX PROGRAM [ARGUMENTS...]. Unix paths among the arguments
# work as they are: Wine resolves them on its drive Z:, which is /. Without a program it
# only makes the prefix.
set -euo pipefail

export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
# No Mono or Gecko: the plug-ins need neither, and fetching them would need a network.
# No menu builder: it would copy Start-menu entries into this machine's own menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# The first program creates the prefix; programs started meanwhile wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        # Quiet when it works, but a failure shows what Wine said.
        if ! output="$(wineboot --init 2>&1)"; then
            printf '%s\n' "$output" >&2
            echo "wineboot could not make the Wine prefix $WINEPREFIX" >&2
            exit 1
        fi
        wineserver --wait
    fi
) 9>"$WINEPREFIX.lock"

[ $# -eq 0 ] || exec wine "$@"
