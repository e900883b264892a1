#!/usr/bin/env bash
# Lists, one line a path and sorted, what the running private system (PrivateSystem.sh)
# has changed against the machine: "removed PATH", "new folder PATH", "file PATH MODE
# OWNER SHA-256", "link PATH TARGET", "special PATH". A folder the overlay only copied up,
# or a file written again with the bytes, mode and owner it had, is no change.
set -euo pipefail

lower="$PRIVATE_SYSTEM_LOWER" upper="$PRIVATE_SYSTEM_UPPER"

# Mode and owner, to tell a changed file from one written again as it was.
attributes()
{
    stat -c '%a %U:%G' "$1"
}

(cd "$upper" && find . -mindepth 1 -printf '%P\0') | while IFS= read -r -d '' path; do
    changed="$upper/$path" machine="$lower/$path"
    if [ -c "$changed" ] && [ "$(stat -c '%t:%T' "$changed")" = 0:0 ]; then
        echo "removed /$path"
    elif [ -L "$changed" ]; then
        target="$(readlink "$changed")"
        [ -L "$machine" ] && [ "$(readlink "$machine")" = "$target" ] || echo "link /$path $target"
    elif [ -d "$changed" ]; then
        [ -d "$machine" ] || echo "new folder /$path"
    elif [ -f "$changed" ]; then
        if ! { [ -f "$machine" ] && [ "$(attributes "$changed")" = "$(attributes "$machine")" ] \
            && cmp -s "$changed" "$machine"; }; then
            echo "file /$path $(attributes "$changed") $(sha256sum < "$changed" | cut -d' ' -f1)"
        fi
    else
        echo "special /$path"
    fi
done | LC_ALL=C sort
