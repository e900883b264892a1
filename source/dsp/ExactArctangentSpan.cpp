// The wide vectors never cross a call: every step of the evaluation is inlined into the
// loop, so the warning that passing them would differ between targets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "ExactArctangent.h"

#include <cstring>

namespace ExactArctangent::detail
{
    // Several vectors of samples in place, evaluated side by side so that their long
    // dependency chains overlap, with one test for the rare undecided lane. Only a pointer
    // crosses into a caller built for wider vectors.
    template <int width, int vectors, class Steps>
    __attribute__ ((always_inline)) inline void ofVectorsInPlace (float* samples) noexcept
    {
        Floats<width> x[(size_t) vectors];
        Evaluation<width> evaluations[(size_t) vectors];
        Bits<width> undecided {};

#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v)
        {
            std::memcpy (&x[v], samples + v * width, sizeof (x[v]));
            evaluations[v] = evaluate<width, Steps> (x[v]);
            undecided |= evaluations[v].undecided;
        }

        if (__builtin_expect (anyLane<width> (undecided), 0))
            for (int v = 0; v < vectors; ++v)
                settleUndecided<width> (evaluations[v], x[v]);

#pragma GCC unroll 8
        for (int v = 0; v < vectors; ++v)
            std::memcpy (samples + v * width, &evaluations[v].result, sizeof (x[v]));
    }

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
    // Fused multiply-adds inside the estimate. Written lane by lane, since the intrinsics
    // cannot be inlined into the shared templates, which carry no target; the compiler
    // joins the lanes into one instruction in the copy that has it.
    struct FusedSteps : PortableSteps
    {
        template <class Vector>
        __attribute__ ((always_inline)) static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept
        {
            Vector sum;
#pragma GCC unroll 16
            for (int lane = 0; lane < int (sizeof (Vector) / sizeof (a[0])); ++lane)
                sum[lane] = __builtin_fma (a[lane], b[lane], c[lane]);
            return sum;
        }
    };

    // Each table fills two AVX-512 registers, so a lookup is one permute, where eight lanes
    // loaded one by one would wait on each other. (Clang has no permute with a variable
    // index on these vectors and keeps the loads.)
    struct FusedPermutingSteps : FusedSteps
    {
        template <int N>
        __attribute__ ((always_inline)) static Doubles<N> lookUp (const double (&table)[16], FloatBits<N> index) noexcept
        {
#if defined(__clang__)
            return FusedSteps::lookUp<N> (table, index);
#else
            static_assert (N == 8, "eight indices into two registers of entries");
            Doubles<8> low, high;
            std::memcpy (&low, table, sizeof (low));
            std::memcpy (&high, table + 8, sizeof (high));
            return __builtin_shuffle (low, high, widened<8, Bits<8>> (index));
#endif
        }
    };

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
