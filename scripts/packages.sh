# Debian packages the build and the tests need, and the check that installs them.
# Sourced by install.sh and test.sh.

KRELLFORM_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    juce-modules-source fst-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
)

KRELLFORM_TEST_PACKAGES=(
    googletest libgtest-dev libbenchmark-dev valgrind
)

KRELLFORM_REALTIME_SANITIZER_PACKAGES=(
    clang-22 libclang-rt-22-dev
)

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
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
}

krellform_jobs()
{
    nproc 2>/dev/null || echo 2
}
