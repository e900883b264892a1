# Sourced by the installer checks, after setting work and here: a fresh 64-bit Wine
# prefix in the work folder, Windows programs run in it, and its machine registry.

prefix="$work/wine-prefix"
drive_c="$prefix/drive_c"
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

fail()
{
    echo "FAILED: $*" >&2
    exit 1
}

run_windows()
{
    "$here/run-under-wine.sh" "$prefix" "$@"
}

# The machine's registry, comparable before and after a run. Left out: the times Wine
# stamps on keys, the driver dates it writes at each start, and the device sections,
# which it fills anew whenever a display driver starts, whatever the setup program does.
machine_registry()
{
    wineserver --wait
    sed -e 's/^\(\[.*\]\) [0-9]*$/\1/' -e '/^#time=/d' -e '/^"DriverDateData"=/d' "$1/system.reg" \
        | awk '/^\[/ { skip = /^\[(System\\\\CurrentControlSet\\\\(Control\\\\(Class|DeviceClasses|Video)|Enum)|Hardware\\\\DeviceMap)/ } !skip'
}
