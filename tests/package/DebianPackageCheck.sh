#!/usr/bin/env bash
# Checks the Debian package of a build tree as a user meets it: lintian finds no error;
# installed (as root), /usr/bin/krellform-render renders through the installed plug-ins
# exactly what the build tree renders; purged, it leaves nothing behind. The package is
# installed on this machine only for the length of the check.
#
#   bash tests/package/DebianPackageCheck.sh BUILD_TREE
set -euo pipefail

build="$(cd "$1" && pwd)"
work="$build/package-check"
rm -rf "$work"
mkdir -p "$work"

(cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/krellform_*.deb)"
package="$(dpkg-deb -f "$deb" Package)"
echo "built $(basename "$deb")"

lintian --fail-on error "$deb"
echo "lintian: no errors"

# The standalone application, as the desktop's menus find it. The listing goes into a
# file first: grep -q would end the pipe early and fail dpkg-deb under pipefail.
dpkg-deb -c "$deb" > "$work/listing"
for path in usr/bin/krellform usr/share/applications/krellform.desktop \
    usr/share/icons/hicolor/128x128/apps/krellform.png usr/share/man/man1/krellform.1.gz; do
    grep -q " \./$path\$" "$work/listing" || { echo "the package lacks /$path" >&2; exit 1; }
done
echo "the standalone application, its menu entry, icon and manual are in the package"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED install, render and purge: dpkg -i installs system-wide and needs root"
    exit 0
fi
# Installed, or removed with its configuration files kept: dpkg still knows it.
known_to_dpkg()
{
    local status
    status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
    [ -n "$status" ] && [ "$status" != "not-installed" ]
}
if known_to_dpkg; then
    echo "$package is already installed on this machine: not touching it" >&2
    exit 1
fi

# What purging must remove: every file, and every folder that is not there before.
dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }' | sed 's:/$::' | grep -v '^$' > "$work/contents"
: > "$work/expected-gone"
while read -r path; do
    [ -e "$path" ] || echo "$path" >> "$work/expected-gone"
done < "$work/contents"

installed=0
purge()
{
    if [ "$installed" -eq 1 ]; then
        dpkg --purge "$package" > "$work/purge.log"
        installed=0
    fi
}
trap purge EXIT

installed=1
dpkg -i "$deb" > "$work/install.log" || { cat "$work/install.log"; exit 1; }

# The same settings through every route: the build tree's tool and plug-in, and the
# installed tool with the installed VST3, named and by default, and the installed VST2.
settings=(--set drive=12 --set drive2=6 --set filtermode=2 --format float)
render()
{
    local log="$work/render.log"
    "$@" > "$log" 2>&1 || { cat "$log" >&2; return 1; }
}
render "$build/tools/render/krellform-render" "${settings[@]}" "$work/build-tree.wav"
renders=(
    "installed VST3|--plugin /usr/lib/vst3/Krellform.vst3"
    "installed VST3 by default|"
    "installed VST2|--plugin /usr/lib/vst/Krellform.so"
)
failed=0
for render in "${renders[@]}"; do
    name="${render%%|*}"
    read -r -a plugin <<< "${render#*|}"
    output="$work/${name// /-}.wav"
    # An empty home, so that a copy in ~/.vst3 can never stand in for the installed one.
    HOME="$work" render /usr/bin/krellform-render "${plugin[@]}" "${settings[@]}" "$output"
    if cmp -s "$work/build-tree.wav" "$output"; then
        echo "render through the $name matches the build tree"
    else
        echo "render through the $name differs from the build tree's" >&2
        failed=1
    fi
done

purge
if known_to_dpkg; then
    echo "$package is still known to dpkg after purging" >&2
    failed=1
fi
while read -r path; do
    if [ -e "$path" ]; then
        echo "left behind after purging: $path" >&2
        failed=1
    fi
done < "$work/expected-gone"
[ "$failed" -eq 0 ] && echo "purged: nothing left behind"
exit "$failed"
