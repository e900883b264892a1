# Cross-compiles for 64-bit x86 Windows with Debian's mingw-w64 (posix thread model).
# x86_64 does its floating-point maths in SSE2 already, as the Linux build does.
#   cmake -S . -B build/windows64 --toolchain packaging/windows/x86_64-w64-mingw32.cmake

set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triplet x86_64-w64-mingw32)

include("${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake")
