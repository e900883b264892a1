#!/usr/bin/env bash
# Builds the Windows deliverables for 32-bit and 64-bit hosts and packs them:
# Krellform-VERSION-windows.zip and Krellform-VERSION-windows-setup.exe in OUTPUT-DIR.
#   bash packaging/windows/package.sh OUTPUT-DIR
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/packages.sh"

krellform_require_packages "${KRELLFORM_BUILD_PACKAGES[@]}" "${KRELLFORM_WINDOWS_PACKAGES[@]}"

output="$(mkdir -p "$1" && cd "$1" && pwd)"
jobs="$(krellform_jobs)"

# The trees packaging/windows/README.md names, built as far as the plug-ins and the
# standalone application.
for toolchain_and_build in i686-w64-mingw32:windows x86_64-w64-mingw32:windows64; do
    build="$root/build/${toolchain_and_build#*:}"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        --toolchain "$root/packaging/windows/${toolchain_and_build%%:*}.cmake" -DKRELLFORM_BUILD_TESTS=OFF
    cmake --build "$build" --target Krellform_VST3 Krellform_VST krellform_standalone --parallel "$jobs"
done

cmake "-DBUILD_32=$root/build/windows" "-DBUILD_64=$root/build/windows64" \
    "-DOUTPUT_DIR=$output" "-DSTAGE_DIR=$root/build/windows-packages" "-DPACKAGES=zip;installer" -P "$root/packaging/windows/Packages.cmake"
