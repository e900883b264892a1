#!/bin/sh
# Runs a test executable on a machine that has copies of the plug-ins installed where the
# Debian package puts them (/usr/lib/vst3, /usr/lib/vst, /usr/lib/lv2) and where a user
# copies them (~/.vst3, ~/.vst, ~/.lv2), staged for this run alone (see
# WithPluginFolders.sh): its tests of the build tree's plug-ins must pass all the same.
# Needs root; exits 77 without.
#
#   sh WithInstalledCopies.sh VST3_BUNDLE VST2_LIBRARY LV2_BUNDLE TESTS [ARGUMENTS...]
set -eu

if [ "$(id -u)" -ne 0 ]; then
    echo "needs root to stage the system's plug-in folders in a private mount namespace"
    exit 77
fi

vst3=$1 vst2=$2 lv2=$3 tests=$4
shift 4
work="$(mktemp -d "${TMPDIR:-/tmp}/krellform-installed-copies-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Copies of the three deliverables into a VST3, a VST2 and an LV2 folder.
install_copies()
{
    mkdir -p "$1" "$2" "$3"
    cp -R "$vst3" "$1/"
    cp "$vst2" "$2/"
    cp -R "$lv2" "$3/"
}
install_copies "$work/stage/usr/lib/vst3" "$work/stage/usr/lib/vst" "$work/stage/usr/lib/lv2"
install_copies "$work/home/.vst3" "$work/home/.vst" "$work/home/.lv2"

HOME="$work/home" sh "$(dirname "$0")/WithPluginFolders.sh" "$work/stage" "$tests" "$@"
