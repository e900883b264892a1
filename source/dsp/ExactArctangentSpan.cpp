// The wide vectors never cross a call: every step of the evaluation is inlined into the
// loop, so the warning that passing them would differ between targets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "ExactArctangent.h"

#include <cstring>

namespace ExactArctangent::detail
{
    template <int width, int vectors, class Steps>
    __attribute__ ((always_inline)) inline void ofSpanIn (float* samples, int numSamples) noexcept
    {
        int i = 0;

        for (; i + vectors * width <= numSamples; i += vectors * width)
            ofVectorsInPlace<width, vectors, Steps> (samples + i);

        for (; i + width <= numSamples; i += width)
            ofVectorsInPlace<width, 1, Steps> (samples + i);

        if (i < numSamples)
        {
            const auto remaining = (size_t) (numSamples - i) * sizeof (float);
            float last[static_cast<size_t> (width)] {};
            std::memcpy (last, samples + i, remaining);
            ofVectorsInPlace<width, 1, Steps> (last);
            std::memcpy (samples + i, last, remaining);
        }
    }

    // Eight lanes already make four SSE2 registers per step, as much overlap as the
    // registers hold.
    void ofSpanBaseline (float* samples, int numSamples) noexcept
    {
        ofSpanIn<8, 1, PortableSteps> (samples, numSamples);
    }
}

// On x86-64 Linux the loader picks, once, the copy of the span loop built for the widest
// vectors the processor has; every copy gives the same bits, lane by lane, since only the
// rounding test, which none of them changes, decides them. Elsewhere (the Windows builds,
// whose stacks do not keep the alignment wide vectors spill to; aarch64) the baseline
// copy is the only one.
#if defined(__x86_64__) && defined(__linux__)
namespace ExactArctangent::detail
{
    __attribute__ ((target ("avx512f"))) void ofSpanAvx512 (float* samples, int numSamples) noexcept
    {
        ofSpanIn<8, 4, FusedPermutingSteps> (samples, numSamples);
    }

    // Four doubles, one AVX register: at eight GCC has no 512-bit compare to split and
    // turns every compare and select into scalar code.
    __attribute__ ((target ("avx2,fma"))) void ofSpanAvx2 (float* samples, int numSamples) noexcept
    {
        ofSpanIn<4, 4, FusedSteps> (samples, numSamples);
    }
}

extern "C" {
using KrellformSpanLoop = void (float*, int) noexcept;

// Unmangled and not static, so that GCC and Clang alike find it by this name.
__attribute__ ((visibility ("hidden"))) KrellformSpanLoop* krellformResolveArctangentSpan()
{
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx512f"))
        return ExactArctangent::detail::ofSpanAvx512;

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return ExactArctangent::detail::ofSpanAvx2;

    return ExactArctangent::detail::ofSpanBaseline;
}
}

namespace ExactArctangent
{
    void ofSpan (float*, int) noexcept __attribute__ ((ifunc ("krellformResolveArctangentSpan")));
}
#else
namespace ExactArctangent
{
    void ofSpan (float* samples, int numSamples) noexcept
    {
        detail::ofSpanBaseline (samples, numSamples);
    }
}
#endif
