#!/usr/bin/env bash
# Runs a command (as root) in a mount namespace of its own where /usr, /etc and /var are
# overlays over this machine's folders with their changes on a tmpfs: packages installed
# and purged there never touch the machine, and nothing is left when the command ends,
# however it ends. Runs inside another private system too (that one is then the machine).
#
#   bash tests/package/PrivateSystem.sh SCRATCH-DIR COMMAND...
#
# The command finds the machine's folders in $PRIVATE_SYSTEM_LOWER/<folder> and what it
# changed in $PRIVATE_SYSTEM_UPPER/<folder> (overlay whiteouts stand for removed files).
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    exec unshare --mount --propagation private bash "${BASH_SOURCE[0]}" --inside "$@"
fi
scratch="$2"
shift 2

mkdir -p "$scratch"
mount -t tmpfs -o mode=0700 private-system "$scratch"
export PRIVATE_SYSTEM_LOWER="$scratch/lower" PRIVATE_SYSTEM_UPPER="$scratch/upper"
for folder in usr etc var; do
    mkdir -p "$PRIVATE_SYSTEM_LOWER/$folder" "$PRIVATE_SYSTEM_UPPER/$folder" "$scratch/work/$folder"
    mount --bind "/$folder" "$PRIVATE_SYSTEM_LOWER/$folder"
    mount -t overlay "private-$folder" \
        -o "lowerdir=/$folder,upperdir=$PRIVATE_SYSTEM_UPPER/$folder,workdir=$scratch/work/$folder" "/$folder"
done
exec "$@"
