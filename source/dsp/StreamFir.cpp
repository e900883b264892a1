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
    // reads is the one that tap k + 8 of the next reads: with a tile of vectors of outputs,
    // each pass over taps r, r + 8 ... loads one new vector of inputs for a product into
    // each, where tap after tap would load one for each. Six sums in flight cover an
    // addition's latency; the tiles of four, two and one finish a block.
    template <std::size_t tile>
    __attribute__ ((always_inline)) inline void runTile (const float* taps, int numTaps, const float* window, float* out) noexcept
    {
        Eight sum[tile] {};

        for (int r = 0; r < std::min (numTaps, 8); ++r)
        {
            const auto* x = window + r;
            Eight inputs[tile];

#pragma GCC unroll 8
            for (std::size_t j = 0; j + 1 < tile; ++j)
                inputs[j] = loadVector<Eight> (x + 8 * j);

            for (int k = r; k < numTaps; k += 8)
            {
                inputs[tile - 1] = loadVector<Eight> (x + 8 * (tile - 1) + (k - r));
                const auto tap = taps[k];

#pragma GCC unroll 8
                for (std::size_t j = 0; j < tile; ++j)
                    sum[j] += tap * inputs[j];

#pragma GCC unroll 8
                for (std::size_t j = 0; j + 1 < tile; ++j)
                    inputs[j] = inputs[j + 1];
            }
        }

#pragma GCC unroll 8
        for (std::size_t j = 0; j < tile; ++j)
            std::memcpy (out + 8 * j, &sum[j], sizeof (sum[j]));
    }

    __attribute__ ((always_inline)) inline void runKernel (const float* taps, int numTaps, const float* window, float* out,
                                                           int numSamples) noexcept
    {
        int i = 0;

        for (; i + 48 <= numSamples; i += 48)
            runTile<6> (taps, numTaps, window + i, out + i);

        for (; i + 32 <= numSamples; i += 32)
            runTile<4> (taps, numTaps, window + i, out + i);

        for (; i + 16 <= numSamples; i += 16)
            runTile<2> (taps, numTaps, window + i, out + i);

        for (; i + 8 <= numSamples; i += 8)
            runTile<1> (taps, numTaps, window + i, out + i);

        for (; i < numSamples; ++i)
        {
            float sum = 0.0f;

            for (int r = 0; r < std::min (numTaps, 8); ++r)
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
