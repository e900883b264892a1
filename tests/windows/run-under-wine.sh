#!/usr/bin/env bash
# Runs a cross-compiled Windows program under Wine, in a prefix of its own in the build
# tree: run-under-wine.sh PREFIX PROGRAM [ARGUMENTS...]. Unix paths among the arguments
# work as they are: Wine resolves them on its drive Z:, which is /. Without a program it
# only makes the prefix.
#
# With KRELLFORM_WINE_TEMPLATE set, a new prefix is a copy of that one (made first, the
# same way), its program images hard links to the template's: Wine copies some 1.3 GB
# of its own DLLs into every prefix it makes, and never writes them in place. With
# KRELLFORM_WINE_DPI set, a new prefix's screens have that resolution (96 is Windows' 100%).
set -euo pipefail

export WINEPREFIX="$1"
shift
export WINEDEBUG=-all
# No Mono or Gecko: the plug-ins need neither, and fetching them would need a network.
# No menu builder: it would copy Start-menu entries into this machine's own menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

template="${KRELLFORM_WINE_TEMPLATE:-}"

make_prefix()
{
    # No display: Wine keeps the screen size of the first display a prefix meets, and a
    # template's copies must each meet their own.
    local output
    if ! output="$(env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init 2>&1)"; then
        # Quiet when it works, but a failure shows what Wine said.
        printf '%s\n' "$output" >&2
        echo "wineboot could not make the Wine prefix $WINEPREFIX" >&2
        exit 1
    fi
    wineserver --wait
}

copy_template()
{
    # The template keeps the usual resolution, whatever this prefix is to have.
    env -u KRELLFORM_WINE_DPI "$0" "$template"
    local partial="$WINEPREFIX.partial"
    rm -rf "$partial"
    cp -a --link "$template" "$partial"
    # Everything but the program images gets a file of its own, so that nothing one
    # prefix writes shows in another.
    find "$partial" -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
            -o -iname '*.ocx' -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.ax' -o -iname '*.tlb' \
            -o -iname '*.ds' -o -iname '*.msstyles' -o -iname '*.com' -o -iname '*.nls' \) \
        -exec sh -c 'for file; do cp -p "$file" "$file.copy" && mv "$file.copy" "$file"; done' sh {} +
    # A prefix that an interrupted run began is made again.
    rm -rf "$WINEPREFIX"
    mv "$partial" "$WINEPREFIX"
}

# The first program creates the prefix; programs started meanwhile wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        if [ -n "$template" ] && [ "$template" != "$WINEPREFIX" ]; then
            copy_template
        else
            make_prefix
        fi
        if [ -n "${KRELLFORM_WINE_DPI:-}" ]; then
            env -u DISPLAY -u WAYLAND_DISPLAY wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
                /d "$KRELLFORM_WINE_DPI" /f > /dev/null
            wineserver --wait
        fi
    fi
) 9>"$WINEPREFIX.lock"

[ $# -eq 0 ] || exec wine "$@"
