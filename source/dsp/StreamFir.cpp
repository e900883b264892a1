// The wide vectors never cross a call: the kernel's steps are all inlined into it, so the
// warning that passing them would differ between targets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "StreamFir.h"

#include "VectorDispatch.h"

#include <algorithm>
#include <cstring>

namespace
{
    using Eight = float __attribute__ ((vector_size (32)));

    template <typename Vector>
    __attribute__ ((always_inline)) inline Vector loadVector (const float* samples) noexcept
    {
        Vector x;
        std::memcpy (&x, samples, sizeof (x));
        return x;
    }

    // Every output sums its taps in one order: k = 0, 8, 16 ... then 1, 9, 17 ... and so
    // on to 7, 15 ... In that order a vector of inputs that tap k of one vector of outputs
    // reads is the one that tap k + 8 of the next reads: six vectors of outputs at a time,
    // each pass over taps r, r + 8 ... loads one new vector of inputs for six products,
    // where tap after tap would load six. Six sums in flight cover an addition's latency.
    __attribute__ ((always_inline)) inline void runKernel (const float* taps, int numTaps, const float* window, float* out,
                                                           int numSamples) noexcept
    {
        const auto phases = std::min (numTaps, 8);
        int i = 0;

        for (; i + 48 <= numSamples; i += 48)
        {
            Eight sum0 {}, sum1 {}, sum2 {}, sum3 {}, sum4 {}, sum5 {};

            for (int r = 0; r < phases; ++r)
            {
                const auto* x = window + i + r;
                auto x0 = loadVector<Eight> (x), x1 = loadVector<Eight> (x + 8), x2 = loadVector<Eight> (x + 16);
                auto x3 = loadVector<Eight> (x + 24), x4 = loadVector<Eight> (x + 32);

                for (int k = r; k < numTaps; k += 8)
                {
                    const auto x5 = loadVector<Eight> (x + 40 + (k - r));
                    const auto tap = taps[k];
                    sum0 += tap * x0;
                    sum1 += tap * x1;
                    sum2 += tap * x2;
                    sum3 += tap * x3;
                    sum4 += tap * x4;
                    sum5 += tap * x5;
                    x0 = x1;
                    x1 = x2;
                    x2 = x3;
                    x3 = x4;
                    x4 = x5;
                }
            }

            std::memcpy (out + i, &sum0, sizeof (sum0));
            std::memcpy (out + i + 8, &sum1, sizeof (sum1));
            std::memcpy (out + i + 16, &sum2, sizeof (sum2));
            std::memcpy (out + i + 24, &sum3, sizeof (sum3));
            std::memcpy (out + i + 32, &sum4, sizeof (sum4));
            std::memcpy (out + i + 40, &sum5, sizeof (sum5));
        }

        for (; i + 8 <= numSamples; i += 8)
        {
            Eight sum {};

            for (int r = 0; r < phases; ++r)
                for (int k = r; k < numTaps; k += 8)
                    sum += taps[k] * loadVector<Eight> (window + i + k);

            std::memcpy (out + i, &sum, sizeof (sum));
        }

        for (; i < numSamples; ++i)
        {
            float sum = 0.0f;

            for (int r = 0; r < phases; ++r)
                for (int k = r; k < numTaps; k += 8)
                    sum += taps[k] * window[i + k];

            out[i] = sum;
        }
    }

    void baselineKernel (const float* taps, int numTaps, const float* window, float* out, int numSamples) noexcept
    {
        runKernel (taps, numTaps, window, out, numSamples);
    }

#if KRELLFORM_AVX2_COPIES
    KRELLFORM_TARGET_AVX2 void avx2Kernel (const float* taps, int numTaps, const float* window, float* out, int numSamples) noexcept
    {
        runKernel (taps, numTaps, window, out, numSamples);
    }
#endif

    StreamFir::Kernel* chooseKernel() noexcept
    {
#if KRELLFORM_AVX2_COPIES
        if (VectorDispatch::hasAvx2())
            return avx2Kernel;
#endif
        return baselineKernel;
    }
}

void StreamWindow::prepare (int historySize, int maxBlockSize)
{
    history = (std::size_t) historySize;
    samples.assign (history + (std::size_t) std::max (maxBlockSize, 1), 0.0f);
}

void StreamWindow::reset() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
}

void StreamWindow::advance (int numSamples) noexcept
{
    std::memmove (samples.data(), samples.data() + numSamples, history * sizeof (float));
}

void StreamFir::prepare (const std::vector<float>& taps, int maxBlockSize)
{
    reversedTaps.assign (taps.rbegin(), taps.rend());
    window.prepare ((int) taps.size() - 1, maxBlockSize);
    kernel = chooseKernel();
}

void StreamFir::reset() noexcept
{
    window.reset();
}

void StreamFir::filter (float* out, int numSamples) const noexcept
{
    kernel (reversedTaps.data(), (int) reversedTaps.size(), window.start(), out, numSamples);
}

void StreamFir::process (const float* in, float* out, int numSamples) noexcept
{
    std::memmove (block(), in, (size_t) numSamples * sizeof (float));
    filter (out, numSamples);
    advance (numSamples);
}
