#!/usr/bin/env bash
# The Windows setup program, built from the two Windows trees, in a fresh 64-bit Wine
# prefix, the way a user meets it: a silent install puts every file where hosts look and
# registers the uninstaller; the installed plug-ins load, and the 64-bit ones sound
# exactly like the Linux build; a second install while a host holds a library open stops with an
# error and changes nothing; a silent uninstall meanwhile removes the held library at
# the next start of Windows, and then the prefix is as it was before the install.
#
#   check-installer.sh BUILD-32 BUILD-64 WORK-DIR WINDOWS-PROBE HOLDER LINUX-PROBE LINUX-VST3 LINUX-VST2
set -euo pipefail

build_32="$1" build_64="$2" work="$3" windows_probe="$4" holder="$5" linux_probe="$6" linux_vst3="$7" linux_vst2="$8"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/InstallerPrefix.sh"

# Every file and folder outside Windows' own, and outside the user's temporary folder,
# where the uninstaller leaves the copy of itself that Windows deletes at the next start.
files()
{
    (cd "$drive_c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print | sort)
}

registry()
{
    machine_registry "$prefix"
}

rm -rf "$work"
mkdir -p "$work"
cmake "-DBUILD_32=$build_32" "-DBUILD_64=$build_64" "-DOUTPUT_DIR=$work/packages" -DPACKAGES=installer \
    -P "$here/../../packaging/windows/Packages.cmake"
setup="$work/packages/Krellform-1.3-windows-setup.exe"
stage="$work/packages/Krellform-1.3-windows"

run_windows cmd /c exit
files > "$work/files-before"
registry > "$work/registry-before"

# The 64-bit VST2 folder by default, the 32-bit one chosen on the command line.
echo "== silent install"
run_windows "$setup" /S "/VST2DIR32=C:\\VST2Plugins32" || fail "the silent install exited with $?"
wineserver --wait

vst3_64="Program Files/Common Files/VST3/Krellform.vst3/Contents/x86_64-win/Krellform.vst3"
vst3_32="Program Files (x86)/Common Files/VST3/Krellform.vst3/Contents/x86-win/Krellform.vst3"
vst2_64="Program Files/Common Files/VST2/Krellform.dll"
vst2_32="VST2Plugins32/Krellform.dll"
clap_64="Program Files/Common Files/CLAP/Krellform.clap"
uninstaller="Program Files/Krellform/Uninstall.exe"
application="Program Files/Krellform/Krellform.exe"
start_menu_entry="ProgramData/Microsoft/Windows/Start Menu/Programs/Krellform.lnk"

{
    cat "$work/files-before"
    for path in "$vst3_64" "$vst3_32" "$vst2_64" "$vst2_32" "$clap_64" "$uninstaller" "$application" "$start_menu_entry"; do
        folder="$path"
        while [ "$folder" != . ]; do
            echo "./$folder"
            folder="$(dirname "$folder")"
        done
    done
} | sort -u > "$work/files-expected"
files > "$work/files-installed"
diff "$work/files-expected" "$work/files-installed" || fail "the install did not write exactly the expected files"

for pair in "$vst3_64|VST3/Krellform.vst3/Contents/x86_64-win/Krellform.vst3" \
            "$vst3_32|VST3/Krellform.vst3/Contents/x86-win/Krellform.vst3" \
            "$vst2_64|VST2/x64/Krellform.dll" "$vst2_32|VST2/x86/Krellform.dll" "$clap_64|CLAP/Krellform.clap"; do
    cmp "$drive_c/${pair%%|*}" "$stage/${pair##*|}" || fail "${pair%%|*} is not the built ${pair##*|}"
    ! objdump -h "$drive_c/${pair%%|*}" | grep -q ' \.debug_' || fail "${pair%%|*} has debug sections"
done

registry > "$work/registry-installed"
uninstall_key='[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Krellform]'
sed -n "/^$(printf '%s' "$uninstall_key" | sed 's/[][\\.]/\\&/g')\$/,/^\$/p" "$work/registry-installed" > "$work/uninstall-entry"
for value in \
        '"DisplayName"="Krellform"' \
        '"DisplayIcon"="\"C:\\Program Files\\Krellform\\Krellform.exe\",0"' \
        '"DisplayVersion"="1.3"' \
        '"Publisher"="Tarnwick Sound"' \
        '"UninstallString"="\"C:\\Program Files\\Krellform\\Uninstall.exe\""' \
        '"QuietUninstallString"="\"C:\\Program Files\\Krellform\\Uninstall.exe\" /S"' \
        '"Vst2Folder64"="C:\\Program Files\\Common Files\\VST2"' \
        '"Vst2Folder32"="C:\\VST2Plugins32"'; do
    grep -qxF "$value" "$work/uninstall-entry" || fail "Add/Remove Programs entry lacks $value"
done

echo "== the installed plug-ins"
# The 32-bit ones in the 32-bit tree's probe: each folder holds its own architecture.
probe_32="$build_32/tests/windows/binary/krellform_binary_probe.exe"
for probe_format_path in "$windows_probe|vst3|$vst3_64" "$windows_probe|vst2|$vst2_64" \
                         "$probe_32|vst3|$vst3_32" "$probe_32|vst2|$vst2_32"; do
    IFS='|' read -r probe format path <<< "$probe_format_path"
    run_windows "$probe" "$format" "C:\\${path//\//\\}" || fail "the installed C:/$path fails the probe"
done
for format_and_plugins in "vst3|$linux_vst3|$drive_c/$vst3_64" "vst2|$linux_vst2|$drive_c/$vst2_64"; do
    IFS='|' read -r format linux_plugin windows_plugin <<< "$format_and_plugins"
    cmake "-DREFERENCE_PROBE=$linux_probe" "-DREFERENCE_PLUGIN=$linux_plugin" \
        "-DRUNNER=$here/run-under-wine.sh;$prefix" "-DPROBE=$windows_probe" \
        "-DPLUGIN=$windows_plugin" "-DFORMAT=$format" -DNAME=windows "-DWORK_DIR=$work/renderings" \
        -P "$here/../binary/CompareRenderings.cmake" || fail "the installed $format plug-in does not render like Linux"
done

echo "== install and uninstall while a host has the 64-bit VST2 library open"
run_windows "$holder" "C:\\${vst2_64//\//\\}" "$work/held" "$work/release" &
holder_pid=$!
for _ in $(seq 300); do [ -e "$work/held" ] && break; sleep 0.1; done
[ -e "$work/held" ] || fail "the holder did not load the library"
# Status-change times: a rewrite with the same bytes and file times still shows.
installed_files=("$drive_c/$vst3_64" "$drive_c/$vst3_32" "$drive_c/$vst2_64" "$drive_c/$vst2_32" "$drive_c/$clap_64" "$drive_c/$uninstaller")
stat -c '%n %z' "${installed_files[@]}" > "$work/installed-before-blocked-install"
set +e
run_windows "$setup" /S
status=$?
set -e
[ "$status" -eq 2 ] || fail "an install that cannot write a file exited with $status instead of 2"
stat -c '%n %z' "${installed_files[@]}" | diff "$work/installed-before-blocked-install" - \
    || fail "the stopped install wrote files"

# The uninstaller runs from a copy of itself and returns at once; the copy is done when
# the uninstaller's folder is gone. The held library stays until Windows next starts.
run_windows "C:\\${uninstaller//\//\\}" /S || fail "the silent uninstall exited with $?"
for _ in $(seq 600); do [ -e "$drive_c/$(dirname "$uninstaller")" ] || break; sleep 0.1; done
[ -e "$drive_c/$(dirname "$uninstaller")" ] && fail "the uninstaller did not finish"
[ -e "$drive_c/$vst2_64" ] || fail "the uninstaller removed a library a host has loaded"
touch "$work/release"
wait "$holder_pid"

echo "== after the next start of Windows"
wineserver --wait
run_windows wineboot --restart
files > "$work/files-after"
diff "$work/files-before" "$work/files-after" || fail "the uninstall left files behind or removed others"
registry > "$work/registry-after"
diff "$work/registry-before" "$work/registry-after" || fail "the uninstall left registry entries behind"

echo "installer check passed"
