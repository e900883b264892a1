#!/usr/bin/env bash
# Inside a private system (PrivateSystem.sh): the Debian package as a user meets it.
# A copy of the package this system already knows (installed, or removed with its
# configuration kept) is purged first, here only. Installed, /usr/bin/krellform-render
# renders through the installed plug-ins exactly what the build tree renders and an LV2
# host lists the plug-in; purged, the package leaves the system as it found it.
#
#   bash tests/package/InstalledPackageCheck.sh DEB BUILD-TREE WORK-DIR
set -euo pipefail

deb="$1" build="$2" work="$3"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
package="$(dpkg-deb -f "$deb" Package)"
mkdir -p "$work"

# Installed, or removed with its configuration files kept: dpkg still knows it.
known_to_dpkg()
{
    local status
    status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
    [ -n "$status" ] && [ "$status" != not-installed ]
}

if known_to_dpkg; then
    dpkg --purge "$package" > "$work/purge-existing.log"
    echo "purged the copy this system had (in the private system only)"
fi

# What dpkg and debconf keep as a log or a backup of their previous state.
bookkeeping='^file /var/(log/dpkg\.log|lib/dpkg/[a-z]*-old|cache/debconf/[a-z.]*-old) '
changes()
{
    bash "$here/SystemChanges.sh" | grep -Ev "$bookkeeping" || true
}
# Where the render tool's tests (below) stage plug-ins of their own, made here so that
# they need no overlay on this private system, which already is one.
mkdir -p /usr/local/lib/vst3 /usr/local/lib/vst /usr/local/lib/lv2

# The caches that dpkg's file triggers rebuild for the package's folders (the icon cache,
# man-db's index) are brought up to date first: the machine may hold one made before a
# later package added to it, which the purge's rebuild would show as a change of ours.
package_paths="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|')"
while read -r interest _; do
    if awk -v folder="$interest/" 'index($0, folder) == 1 { found = 1 } END { exit !found }' <<< "$package_paths"; then
        dpkg-trigger --no-await "$interest"
    fi
done < /var/lib/dpkg/triggers/File
dpkg --triggers-only --pending > "$work/triggers-before.log"

changes > "$work/changes-before"

dpkg -i "$deb" > "$work/install.log" || { cat "$work/install.log"; exit 1; }

# The same settings through every route: the build tree's tool and plug-in, and the
# installed tool with the installed VST3, named and by default, the installed VST2 and
# the installed CLAP module.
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
    "installed CLAP module|--plugin /usr/lib/clap/Krellform.clap"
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

# An LV2 host finds the installed bundle where it looks by default (the home empty);
# after the purge it finds none.
uri="$(sed -n 's/^<\(urn:[^>]*\)>$/\1/p' /usr/lib/lv2/Krellform.lv2/manifest.ttl)"
lv2_hosts_list()
{
    HOME="$work" lv2ls | grep -qxF "$uri"
}
if lv2_hosts_list; then
    echo "an LV2 host lists the installed $uri"
else
    echo "an LV2 host does not list the installed $uri" >&2
    failed=1
fi

# The installed copies must never stand in for the build tree's plug-ins in the render
# tool's own tests (the tool hosts exactly what it is given).
if DISPLAY=:4242 "$build/tests/render/krellform_render_tests" > "$work/render-tests.log" 2>&1; then
    echo "the render tool's tests pass with the package installed"
else
    grep -E '^\[  FAILED  \]' "$work/render-tests.log" >&2 || tail -n 40 "$work/render-tests.log" >&2
    echo "the render tool's tests fail with the package installed" >&2
    failed=1
fi

dpkg --purge "$package" > "$work/purge.log"
if lv2_hosts_list; then
    echo "an LV2 host still lists $uri after purging" >&2
    failed=1
fi
if known_to_dpkg; then
    echo "$package is still known to dpkg after purging" >&2
    failed=1
fi
changes > "$work/changes-after"
if ! diff "$work/changes-before" "$work/changes-after" >&2; then
    echo "installing and purging changed the system (< before, > after)" >&2
    failed=1
fi
[ "$failed" -eq 0 ] && echo "purged: the system is as it was"
exit "$failed"
