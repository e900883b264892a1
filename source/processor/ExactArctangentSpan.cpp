// The wide vectors never cross a call: every step of the evaluation is inlined into the
// loop, so the warning that passing them would differ between targets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "ExactArctangent.h"

#include <cstring>

// On x86-64 Linux the loader picks, once, the copy of the span loop built for the widest
// vectors the processor has; every copy gives the same bits, lane by lane, since none
// fuses a multiply with an add. Elsewhere (the Windows builds, whose stacks do not keep
// the alignment wide vectors spill to; aarch64) the baseline copy is the only one.
#if defined(__x86_64__) && defined(__linux__)
#define KRELLFORM_WIDEST_VECTORS __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
#define KRELLFORM_WIDEST_VECTORS
#endif

namespace ExactArctangent
{
    KRELLFORM_WIDEST_VECTORS void ofSpan (float* samples, int numSamples) noexcept
    {
        constexpr int width = 8;
        int i = 0;

        for (; i + width <= numSamples; i += width)
            detail::ofLanesInPlace<width> (samples + i);

        if (i < numSamples)
        {
            const auto remaining = (size_t) (numSamples - i) * sizeof (float);
            float last[width] {};
            std::memcpy (last, samples + i, remaining);
            detail::ofLanesInPlace<width> (last);
            std::memcpy (samples + i, last, remaining);
        }
    }
}
