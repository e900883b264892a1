# Debian packages the build and the tests need, and the check that installs them.
# Sourced by install.sh and test.sh.

KRELLFORM_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config patch
    juce-modules-source fst-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
    # The standalone application's ALSA devices (JACK's library it loads when it starts).
    libasound2-dev
)

KRELLFORM_TEST_PACKAGES=(
    googletest libgtest-dev libbenchmark-dev valgrind clang-format
    # The packaged peer the hosted benchmark cases measure against, and the one the
    # render tool's speed is measured against.
    mda-lv2 sox
    # lv2_validate, and the serd tools it runs.
    lv2-dev sordi
    # Real LV2 hosts for the bundle, on a JACK server with its dummy driver; jalv's
    # controls on a virtual X display (xvfb-run needs xauth).
    ardour jalv jackd2 xauth
    # The editor in a real window: X server, window manager, X input, screenshots.
    xvfb openbox xdotool x11-apps x11-utils imagemagick
    # Plug-in folders and small disks staged in a private mount namespace.
    util-linux mount
    # The render tool's system calls, which must reach for no X display.
    strace
    # The standalone application on a private JACK server (jackd2, above): the headers
    # of the test's own JACK client.
    libjack-jackd2-dev
    # The reference CLAP host (third_party/clap-host), built for the CLAP module's check.
    qt6-base-dev librtaudio-dev librtmidi-dev
)

# The Linux packages (scripts/package.sh) and their check: CPack's DEB generator finds the
# binaries with file and their dependencies with dpkg-shlibdeps; lintian checks the result;
# lv2ls shows that an LV2 host finds the installed bundle.
KRELLFORM_PACKAGING_PACKAGES=(
    dpkg-dev file lintian lilv-utils
)

# Also the compiler of the fuzzer and ThreadSanitizer steps (scripts/sanitizers.sh).
KRELLFORM_REALTIME_SANITIZER_PACKAGES=(
    clang-22 libclang-rt-22-dev
)

# The 32-bit and 64-bit Windows cross builds and the setup program (packaging/windows/).
KRELLFORM_WINDOWS_PACKAGES=(
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libstb-dev nsis
)

# The aarch64 Linux cross build (packaging/arm64/), its test libraries, and qemu-user
# to run what it builds. The :arm64 packages install next to their amd64 twins.
KRELLFORM_ARM64_PACKAGES=(
    crossbuild-essential-arm64 qemu-user-static
    libstdc++6:arm64 libgtest-dev:arm64
    libfreetype-dev:arm64 libfontconfig1-dev:arm64 libpng-dev:arm64 libjpeg-dev:arm64
    libx11-dev:arm64 libxext-dev:arm64 libxrandr-dev:arm64 libxinerama-dev:arm64
    libxcursor-dev:arm64 libxcomposite-dev:arm64 libasound2-dev:arm64
)

# Windows' loader for the checks of the Windows builds, and a virtual X display with
# Mesa of both architectures for their editors (without it Wine offers no DXGI factory
# and the framework's vblank thread crashes, which real Windows never does).
KRELLFORM_WINE_PACKAGES=(
    wine wine32:i386 wine64
    xvfb xauth libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
    libgl1 libglx-mesa0 libgl1-mesa-dri
)

# What another program installing packages (apt, dpkg, an unattended upgrade) holds
# locked while it works.
KRELLFORM_PACKAGE_LOCKS=(
    /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock
)

# The process holding one of those locks, from the kernel's list of locks (fields:
# number, kind, mode, access, process, device:inode; "->" marks one that only waits).
krellform_package_lock_holder()
{
    local lock inode
    for lock in "${KRELLFORM_PACKAGE_LOCKS[@]}"; do
        inode="$(stat -c %i "$lock" 2>/dev/null)" || continue
        awk -v inode="$inode" '$2 != "->" { split($6, id, ":"); if (id[3] == inode) { print $5; exit } }' /proc/locks
    done | head -n 1
}

# Waits for the package manager while another program holds it, saying so, up to
# KRELLFORM_PACKAGE_LOCK_WAIT seconds (default 600); fails with a message after that.
krellform_wait_for_package_manager()
{
    local limit="${KRELLFORM_PACKAGE_LOCK_WAIT:-600}" waited=0 holder
    while holder="$(krellform_package_lock_holder)"; [ -n "$holder" ]; do
        if [ "$waited" -ge "$limit" ]; then
            echo "The package manager is still in use by process $holder after $limit s; run this again when it is done" >&2
            return 1
        fi
        if [ "$waited" -eq 0 ]; then
            echo "Waiting up to $limit s for the package manager, in use by process $holder" \
                "($(cat "/proc/$holder/comm" 2>/dev/null || echo unknown))..." >&2
        fi
        sleep 1
        waited=$((waited + 1))
    done
    if [ "$waited" -gt 0 ]; then
        echo "The package manager is free after $waited s." >&2
    fi
}

# Installs whatever is missing when run as root; otherwise names the one command to run.
krellform_require_packages()
{
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
            || missing+=("$package")
    done

    [ ${#missing[@]} -eq 0 ] && return 0

    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        krellform_wait_for_package_manager
        krellform_enable_architectures "${missing[@]}"
        # apt's own wait covers a program that takes the lock after the one above.
        local wait_option="DPkg::Lock::Timeout=${KRELLFORM_PACKAGE_LOCK_WAIT:-600}"
        apt-get -o "$wait_option" update -qq
        DEBIAN_FRONTEND=noninteractive apt-get -o "$wait_option" install -y -qq "${missing[@]}"
    else
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

# Packages named package:arch need that architecture enabled before apt-get update.
krellform_enable_architectures()
{
    local package
    for package in "$@"; do
        case "$package" in
            *:*)
                local arch="${package##*:}"
                if [ "$arch" != "$(dpkg --print-architecture)" ] \
                    && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
                    dpkg --add-architecture "$arch"
                fi
                ;;
        esac
    done
}

# KRELLFORM_JOBS limits the parallel build and test jobs on a shared machine.
krellform_jobs()
{
    echo "${KRELLFORM_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}
