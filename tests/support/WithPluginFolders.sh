#!/bin/sh
# Runs COMMAND as if the plug-ins under STAGE were what this machine has installed: in a
# private mount namespace, the system's plug-in folders (vst3, vst and lv2 in /usr/lib and
# /usr/local/lib) show only STAGE/usr/lib/... and STAGE/usr/local/lib/..., and nothing
# outside the namespace changes. Needs root; exits 77 when it cannot set that up.
#
#   sh WithPluginFolders.sh STAGE COMMAND...
set -eu

if [ "$1" != --inside ]; then
    unshare -m true 2> /dev/null || exit 77
    exec unshare -m sh "$0" --inside "$@"
fi
shift
stage=$1
shift

for parent in /usr/lib /usr/local/lib; do
    missing=no
    for format in vst3 vst lv2; do
        mkdir -p "$stage$parent/$format"
        [ -d "$parent/$format" ] || missing=yes
    done
    # A folder that does not exist is made to through an overlay, then covered. Only
    # then: an overlay cannot stack on a system that is already overlays two deep.
    if [ $missing = yes ]; then
        mount -t overlay overlay -o "lowerdir=$stage$parent:$parent" "$parent" || exit 77
    fi
    for format in vst3 vst lv2; do
        mount --bind "$stage$parent/$format" "$parent/$format" || exit 77
    done
done

exec "$@"
