#!/usr/bin/env bash
# Inside a private system (PrivateSystem.sh): the libraries the package's binaries load
# at run time, which no ELF header names (the framework opens the editor's X11 libraries
# when the editor opens), are all in its Depends or Recommends; and on a system without
# them dpkg refuses the package, naming each one it depends on.
#
#   bash tests/package/EditorDependenciesCheck.sh DEB WORK-DIR
set -euo pipefail

deb="$1" work="$2"
rm -rf "$work"
mkdir -p "$work"
dpkg-deb -x "$deb" "$work/contents"
depends="$(dpkg-deb -f "$deb" Depends)"
listed="$depends, $(dpkg-deb -f "$deb" Recommends)"
multiarch="$(dpkg-architecture -a "$(dpkg-deb -f "$deb" Architecture)" -qDEB_HOST_MULTIARCH)"

# Loaded only for keeping the screen saver off, which a plug-in never asks for.
not_needed='^libXss\.so\.1$'

# Library names in the binaries' text less those their headers name.
runtime_sonames()
{
    local binary
    find "$work/contents" -type f | while read -r binary; do
        file -b "$binary" | grep -q '^ELF' || continue
        comm -23 <(strings -a "$binary" | grep -E '^lib[A-Za-z0-9_+-]+\.so(\.[0-9]+)+$' | sort -u) \
            <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
    done | sort -u | grep -Ev "$not_needed" || true
}

failed=0
editor_packages=()
for soname in $(runtime_sonames); do
    # package:architecture, as dpkg names a package installed for several.
    owner="$(dpkg-query -S "/usr/lib/$multiarch/$soname" 2>/dev/null | head -n 1 | cut -d: -f1-2 || true)"
    owner="${owner%:}"
    if [ -z "$owner" ]; then
        echo "no package of this system has /usr/lib/$multiarch/$soname, which the binaries load" >&2
        failed=1
    elif ! grep -qE "(^|, )${owner%%:*}( |,|$)" <<< "$listed"; then
        echo "the binaries load $soname, but the package neither depends on nor recommends $owner" >&2
        failed=1
    else
        echo "$soname: $owner"
        editor_packages+=("$owner")
    fi
done
[ "${#editor_packages[@]}" -gt 0 ] || { echo "found no library the binaries load at run time" >&2; exit 1; }

# A system without them: dpkg names each one the package depends on.
dpkg --purge --force-depends "${editor_packages[@]}" > "$work/purge.log" 2>&1
if dpkg -i "$deb" > "$work/install.log" 2>&1; then
    echo "dpkg installed the package on a system without ${editor_packages[*]}" >&2
    failed=1
fi
for package in "${editor_packages[@]%%:*}"; do
    if grep -qE "(^|, )$package( |,|$)" <<< "$depends" \
        && ! grep -q "depends on $package\b.*" "$work/install.log"; then
        echo "on a system without $package, dpkg does not name it:" >&2
        cat "$work/install.log" >&2
        failed=1
    fi
done
[ "$failed" -eq 0 ] && echo "the editor's libraries are in the package's dependencies"
exit "$failed"
