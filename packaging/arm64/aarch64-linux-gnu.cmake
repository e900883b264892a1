# Cross-compiles for 64-bit ARM Linux with Debian's cross toolchain (crossbuild-essential-arm64),
# against the :arm64 development packages, which Debian installs next to the amd64 ones:
#   cmake -S . -B build/arm64 --toolchain packaging/arm64/aarch64-linux-gnu.cmake
# The built programs run on this machine under qemu-user, so tests and build steps that
# run them (the LV2 description) work as in a native build.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(arm64_triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${arm64_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${arm64_triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${arm64_triplet})

# Debian's multiarch layout: arm64 libraries in /usr/lib/aarch64-linux-gnu, headers shared.
# Libraries and packages are only taken from the arm64 directories; programs are the
# build machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(PKG_CONFIG_EXECUTABLE /usr/bin/${arm64_triplet}-pkg-config CACHE FILEPATH "pkg-config for arm64 packages")

find_program(KRELLFORM_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${KRELLFORM_QEMU_AARCH64}")

# The framework's sources and CMake API are the same for every processor: the amd64
# juce-modules-source, whose native juceaide runs on the build machine (its arm64
# package would replace the amd64 one).
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "Debian's JUCE CMake package")
