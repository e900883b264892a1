# Every build computes the same floats from the same input, whatever processor it is for,
# so that a project rendered on one machine sounds bit for bit the same on another. The
# x86_64 build is the reference: its sound is the one the plug-in was designed with.
# Both settings are for C and C++ only: the Windows resource compiler takes neither.

# No fused multiply-adds: GCC and Clang contract a * b + c into one instruction wherever
# the processor has it (every aarch64 one), which rounds once instead of twice.
if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang" OR CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-ffp-contract=off>)
endif()

# JUCE 7.0.5 flushes its filters' memory to zero below 1e-8 only on Intel processors
# (JUCE_SNAP_TO_ZERO in juce_FloatVectorOperations.h, used by juce::IIRFilter and the
# juce::dsp filters); elsewhere the decaying tails are left to run on. The framework only
# defines the macro when it is not defined yet: this is its Intel definition, for every
# processor (without its closing semicolon, which CMake would read as a list separator;
# every use ends in one).
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-DJUCE_SNAP_TO_ZERO(n)=if (! (n < -1.0e-8f || n $<ANGLE-R> 1.0e-8f)) n = 0>")
