#pragma once

// The high-quality kernels are written once over wide vector types, and compiled twice on
// x86_64: for the baseline processor, where each wide operation becomes two SSE ones, and
// for AVX2, where it is one. Neither uses fused multiply-adds and each lane runs the same
// operations in the same order, so both give the same bits, as do the other platforms'
// builds of the baseline.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KRELLFORM_AVX2_COPIES 1
#define KRELLFORM_TARGET_AVX2 __attribute__ ((target ("avx2")))
#else
#define KRELLFORM_AVX2_COPIES 0
#define KRELLFORM_TARGET_AVX2
#endif

#include <atomic>

namespace VectorDispatch
{
    // Set before preparing, the baseline copies run even where AVX2 could: the tests hold
    // the two copies to the same bits on one machine.
    inline std::atomic<bool> baselineOnly { false };

    // Set before preparing, no AVX-512 copy runs, so that the tests reach the AVX2 ones.
    inline std::atomic<bool> avx2AtMost { false };

    // Whether the AVX2 copies can run here; asked once, outside the audio thread.
    inline bool hasAvx2() noexcept
    {
#if KRELLFORM_AVX2_COPIES
        if (baselineOnly.load())
            return false;

        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2");
#else
        return false;
#endif
    }
}
