#!/usr/bin/env bash
# Builds every package of the deliverables into build/packages/:
#   krellform_<version>_<architecture>.deb     Debian package (/usr/lib/vst3, /usr/lib/vst,
#                                              /usr/lib/lv2, /usr/bin/krellform-render)
#   Krellform-<version>-linux-<processor>.tar.gz  the same files, for installing by hand
#   Krellform-<version>-windows-setup.exe      Windows installer (packaging/windows/)
#   Krellform-<version>-windows.zip            the Windows files, for installing by hand
# Each architecture is built in a release tree of its own, build/package-<architecture>.
# Ends with lintian on the Debian packages and a list of what it made, with sizes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"

krellform_require_packages "${KRELLFORM_BUILD_PACKAGES[@]}" "${KRELLFORM_PACKAGING_PACKAGES[@]}" \
    "${KRELLFORM_ARM64_PACKAGES[@]}"

jobs="$(krellform_jobs)"
packages="$root/build/packages"
# Emptied first, so that everything listed at the end was made by this run.
rm -rf "$packages"
mkdir -p "$packages"

# The Linux packages for one Debian architecture; the remaining arguments configure its
# tree (a cross build names its toolchain there). CMake takes the package architecture
# from the processor the tree builds for; dpkg-shlibdeps looks up that architecture's
# libraries.
linux_packages()
{
    local architecture="$1"
    shift
    local build="$root/build/package-$architecture"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKRELLFORM_BUILD_TESTS=OFF -DKRELLFORM_BUILD_BENCHMARKS=OFF "$@"
    cmake --build "$build" --parallel "$jobs"
    (cd "$build" && DEB_HOST_ARCH="$architecture" cpack -G "DEB;TGZ" -B "$packages")
    rm -rf "$packages/_CPack_Packages"
}

linux_packages amd64
linux_packages arm64 --toolchain "$root/packaging/arm64/aarch64-linux-gnu.cmake"

bash "$root/packaging/windows/package.sh" "$packages"

debs=("$packages"/*.deb)
lintian --fail-on error,warning "${debs[@]}"
echo "lintian: no errors, no warnings in ${#debs[@]} Debian packages"

echo
echo "Made in $packages:"
for file in "$packages"/*; do
    printf '  %-44s %8s\n' "$(basename "$file")" "$(du -h --apparent-size "$file" | cut -f1)"
done
