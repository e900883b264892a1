#!/usr/bin/env bash
# Inside a private system standing for a user's machine: brings it to STATE, runs
# InstalledPackageCheck.sh in a private system of its own, and checks that the machine's
# own copy of the package comes out as it went in.
#   never-installed   dpkg does not know the package
#   installed         the package is installed and works
#   removed           removed with its configuration kept (dpkg -r)
#
#   bash tests/package/CheckOnMachine.sh STATE DEB BUILD-TREE WORK-DIR
set -euo pipefail

state="$1" deb="$2" build="$3" work="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
package="$(dpkg-deb -f "$deb" Package)"
mkdir -p "$work"

case "$state" in
    never-installed) ;;
    installed) dpkg -i "$deb" > "$work/machine-install.log" ;;
    removed) dpkg -i "$deb" > "$work/machine-install.log" && dpkg -r "$package" > "$work/machine-remove.log" ;;
    *)
        echo "unknown machine state '$state'" >&2
        exit 2
        ;;
esac

# What dpkg records of the package, the installed files against dpkg's checksums, and
# everything else this machine has changed.
machine_copy()
{
    dpkg-query -W -f='${db:Status-Abbrev} ${Version}\n' "$package" 2>&1 || true
    dpkg --verify "$package" 2>&1 || true
    bash "$here/SystemChanges.sh"
}
machine_copy > "$work/machine-copy-before"

echo "== the check on a machine where $package is $state"
bash "$here/PrivateSystem.sh" "$work/private-system" \
    bash "$here/InstalledPackageCheck.sh" "$deb" "$build" "$work/check"

machine_copy > "$work/machine-copy-after"
diff "$work/machine-copy-before" "$work/machine-copy-after" >&2 \
    || { echo "the check changed the machine's own copy of $package" >&2; exit 1; }
if [ "$state" = installed ]; then
    HOME="$work" /usr/bin/krellform-render --format float "$work/machine-copy.wav" > "$work/machine-render.log" 2>&1 \
        || { cat "$work/machine-render.log" >&2; echo "the machine's own copy no longer renders" >&2; exit 1; }
fi
echo "the machine's own copy is as it was"
