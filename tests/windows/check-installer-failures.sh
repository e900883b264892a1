#!/usr/bin/env bash
# The setup program's failures, in a fresh 64-bit Wine prefix, with stand-in files for
# the plug-ins (only where they go matters here): every silent install that cannot
# finish exits with its code, names the folder or file and why in its log, and leaves
# the prefix's files and registry as they were, a fresh machine and one with an older
# version installed alike.
#
#   check-installer-failures.sh WORK-DIR
set -euo pipefail

work="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# A full disk needs a small tmpfs, mounted where Wine's server sees it: the whole check
# runs in a mount namespace of its own.
if [ "${2:-}" != --private-mounts ] && [ "$(id -u)" -eq 0 ]; then
    exec unshare --mount --propagation private bash "${BASH_SOURCE[0]}" "$work" --private-mounts
fi

source "$here/InstallerPrefix.sh"

# A setup program whose stand-in plug-ins hold TEXT; the 32-bit VST2 one is larger than
# the full disk below.
make_setup()
{
    local text="$1" stage="$work/stage-$1"
    local files=(VST3/Krellform.vst3/Contents/x86_64-win/Krellform.vst3 VST3/Krellform.vst3/Contents/x86-win/Krellform.vst3
        VST2/x64/Krellform.dll VST2/x86/Krellform.dll CLAP/Krellform.clap Application/x64/Krellform.exe Application/x86/Krellform.exe)
    local file
    for file in "${files[@]}"; do
        mkdir -p "$(dirname "$stage/$file")"
        echo "$text $file" > "$stage/$file"
    done
    head -c 262144 /dev/zero >> "$stage/VST2/x86/Krellform.dll"
    makensis -V2 -WX -DPRODUCT=Krellform -DVERSION=1.3 "-DPUBLISHER=Tarnwick Sound" "-DSTAGE=$stage" \
        "-DOUTFILE=$work/Krellform-$text-setup.exe" "-DICON=$here/../../resources/icons/Krellform.ico" \
        "$here/../../packaging/windows/Installer.nsi" > /dev/null
}

# Files and folders outside Windows' own and the temporary folder (where the log goes),
# with the bytes of each file, and the machine's registry (InstallerPrefix.sh).
machine()
{
    wineserver --wait
    (cd "$drive_c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -printf '%y %p\n' | sort)
    (cd "$drive_c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -type f -print0 \
        | sort -z | xargs -0r sha256sum)
    machine_registry "$prefix"
}

[ -d "$work/wine-prefix/drive_c/read-only" ] && chmod 755 "$work/wine-prefix/drive_c/read-only"
rm -rf "$work"
mkdir -p "$work"
make_setup old
make_setup new
run_windows cmd /c exit

# Obstacles: a file where a folder should be, a folder Wine cannot write in or under,
# and a disk too small for the 32-bit VST2 library.
# Root writes in any folder its permissions forbid, but not on a read-only mount.
echo blocker > "$drive_c/blocker"
mkdir -p "$drive_c/read-only"
if [ "${2:-}" = --private-mounts ]; then
    mount --bind "$drive_c/read-only" "$drive_c/read-only"
    mount -o remount,bind,ro "$drive_c/read-only"
    mkdir -p "$drive_c/full"
    mount -t tmpfs -o size=64k full-disk "$drive_c/full"
else
    chmod 555 "$drive_c/read-only"
fi
log="$(find "$drive_c/users" -maxdepth 2 -name Temp)/Krellform-setup.log"

# Exit code, what the log must say, then the options.
failures=(
    '3|Q:\VST|/VST2DIR64=Q:\VST'
    '3|C:\blocker: it is a file|/VST2DIR32=C:\blocker'
    '3|C:\read-only\VST2|/VST2DIR32=C:\read-only\VST2'
    '3|C:\read-only|/VST2DIR64=C:\read-only'
    '3|VST2: it is not a full path|/VST2DIR64=VST2'
)
if [ "${2:-}" = --private-mounts ]; then
    failures+=('4|C:\full\Krellform.dll|/VST2DIR32=C:\full')
else
    echo "SKIPPED the full disk: mounting it needs root"
fi

for installed in none old; do
    if [ "$installed" = old ]; then
        run_windows "$work/Krellform-old-setup.exe" /S || fail "the older version's install exited with $?"
    fi
    machine > "$work/machine-before"
    for failure in "${failures[@]}"; do
        IFS='|' read -r code says option <<< "$failure"
        echo "== $option, with $installed installed"
        rm -f "$log"
        set +e
        run_windows "$work/Krellform-new-setup.exe" /S "$option"
        status=$?
        set -e
        [ "$status" -eq "$code" ] || fail "$option: exited with $status instead of $code"
        grep -qF "$says" "$log" || fail "$option: the log does not say '$says': $(cat "$log" 2>&1)"
        machine | diff "$work/machine-before" - || fail "$option: the failed install changed the machine"
    done
done
echo "installer failure check passed"
