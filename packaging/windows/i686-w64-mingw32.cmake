# Cross-compiles for 32-bit x86 Windows with Debian's mingw-w64 (posix thread model).
#   cmake -S . -B build/windows --toolchain packaging/windows/i686-w64-mingw32.cmake

set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triplet i686-w64-mingw32)

# SSE2 maths as on x86_64: the x87 default keeps 80-bit intermediates and rounds
# differently, so the same input would not give the Linux build's output.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

include("${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake")
