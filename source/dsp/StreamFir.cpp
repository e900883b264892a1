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

    // Four vectors of outputs at a time, so that four independent sums are in flight.
    __attribute__ ((always_inline)) inline void runKernel (const float* taps, int numTaps, const float* window, float* out,
                                                           int numSamples) noexcept
    {
        int i = 0;

        for (; i + 32 <= numSamples; i += 32)
        {
            Eight sum0 {}, sum1 {}, sum2 {}, sum3 {};

            for (int k = 0; k < numTaps; ++k)
            {
                const auto* x = window + i + k;
                sum0 += taps[k] * loadVector<Eight> (x);
                sum1 += taps[k] * loadVector<Eight> (x + 8);
                sum2 += taps[k] * loadVector<Eight> (x + 16);
                sum3 += taps[k] * loadVector<Eight> (x + 24);
            }

            std::memcpy (out + i, &sum0, sizeof (sum0));
            std::memcpy (out + i + 8, &sum1, sizeof (sum1));
            std::memcpy (out + i + 16, &sum2, sizeof (sum2));
            std::memcpy (out + i + 24, &sum3, sizeof (sum3));
        }

        for (; i + 8 <= numSamples; i += 8)
        {
            Eight sum {};

            for (int k = 0; k < numTaps; ++k)
                sum += taps[k] * loadVector<Eight> (window + i + k);

            std::memcpy (out + i, &sum, sizeof (sum));
        }

        for (; i < numSamples; ++i)
        {
            float sum = 0.0f;

            for (int k = 0; k < numTaps; ++k)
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
