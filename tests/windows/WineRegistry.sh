# Sourced by the installer checks: the machine's registry in the Wine prefix given,
# comparable before and after a run. Left out: the times Wine stamps on keys, the driver
# dates it writes at each start, and the device sections, which it fills anew whenever a
# display driver starts, whatever the setup program does.
machine_registry()
{
    wineserver --wait
    sed -e 's/^\(\[.*\]\) [0-9]*$/\1/' -e '/^#time=/d' -e '/^"DriverDateData"=/d' "$1/system.reg" \
        | awk '/^\[/ { skip = /^\[(System\\\\CurrentControlSet\\\\(Control\\\\(Class|DeviceClasses|Video)|Enum)|Hardware\\\\DeviceMap)/ } !skip'
}
