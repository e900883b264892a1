#!/usr/bin/env bash
# Checks the Debian package of a build tree as a user meets it: lintian finds neither an
# error nor a warning; then (as root), on private copies of this machine where the
# package was never installed, is installed, or was removed with its configuration kept,
# it installs, renders through its plug-ins exactly what the build tree renders, and
# purges without a trace (CheckOnMachine.sh); on one without the editor's libraries,
# dpkg refuses it for want of them (EditorDependenciesCheck.sh). This machine itself is never touched: every
# copy is an overlay in a mount namespace of its own (PrivateSystem.sh).
#
#   bash tests/package/DebianPackageCheck.sh BUILD_TREE
set -euo pipefail

build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$build/package-check"
rm -rf "$work"
mkdir -p "$work"

(cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb="$(ls "$work"/krellform_*.deb)"
echo "built $(basename "$deb")"

lintian --fail-on error,warning "$deb"
echo "lintian: no errors, no warnings"

# The standalone application, as the desktop's menus find it. The listing goes into a
# file first: grep -q would end the pipe early and fail dpkg-deb under pipefail.
dpkg-deb -c "$deb" > "$work/listing"
for path in usr/bin/krellform usr/share/applications/krellform.desktop usr/share/man/man1/krellform.1.gz \
    usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/krellform.png; do
    grep -q " \./$path\$" "$work/listing" || { echo "the package lacks /$path" >&2; exit 1; }
done
echo "the standalone application, its menu entry, icon at every size and manual are in the package"

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED install, render and purge: mounting the private systems needs root"
    exit 0
fi

bash "$here/PrivateSystem.sh" "$work/editor-dependencies/system" \
    bash "$here/EditorDependenciesCheck.sh" "$deb" "$work/editor-dependencies/check"

for state in never-installed installed removed; do
    bash "$here/PrivateSystem.sh" "$work/$state/machine" \
        bash "$here/CheckOnMachine.sh" "$state" "$deb" "$build" "$work/$state"
done
