// The wide vectors never cross a call: the kernel's steps are all inlined into it, so the
// warning that passing them would differ between targets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "AntiderivativeShaper.h"

#include "SeriesMaths.h"
#include "VectorDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
    using Doubles = double __attribute__ ((vector_size (32)));
    using Floats = float __attribute__ ((vector_size (16)));
    constexpr int width = 4;

    // tan (1): the farthest the window's edges reach, where the polynomial is fitted.
    constexpr double reach = 1.5574077246549023;

    // The arctangent of reach * s for |s| <= 1 as an odd polynomial in s, from Chebyshev
    // interpolation at degree 15; its largest error there is 6e-6, its slope at 0 is
    // 1 - 6e-5.
    constexpr double arctangentTerms[] { 1.5573097004784262, -1.2539446995913333, 1.7477986063256294,
                                         -2.517953072843285, 2.9785485320312204, -2.447158530412337,
                                         1.187080713833866, -0.2516844441654939 };
    constexpr int numTerms = (int) std::size (arctangentTerms);

    // Its integral from 0, divided by reach * s^2: the same terms over 2k + 2.
    struct IntegralTerms
    {
        double terms[numTerms];

        constexpr IntegralTerms()
            : terms()
        {
            for (int k = 0; k < numTerms; ++k)
                terms[k] = arctangentTerms[k] / (2.0 * k + 2.0);
        }
    };

    constexpr IntegralTerms integralTerms;

    // Closer inputs than this are averaged by the curve at their midpoint: the difference
    // of the antiderivatives would lose its digits, and the curve is straight enough there.
    constexpr double closest = 1.0e-5;

    constexpr auto unbounded = std::numeric_limits<double>::infinity();

    template <typename Value>
    __attribute__ ((always_inline)) inline Value polynomial (const double* terms, Value s2) noexcept
    {
        Value sum = Value {} + terms[numTerms - 1];

#pragma GCC unroll 8
        for (int k = numTerms - 2; k >= 0; --k)
            sum = sum * s2 + terms[k];

        return sum;
    }

    template <bool arctangent, typename Value>
    __attribute__ ((always_inline)) inline Value bentPart (Value t) noexcept
    {
        if constexpr (arctangent)
        {
            const auto s = t / reach;
            return polynomial (arctangentTerms, s * s) * s;
        }
        else
        {
            return t;
        }
    }

    // The integral of bentPart from 0 to t: even, so the same for t and -t.
    template <bool arctangent, typename Value>
    __attribute__ ((always_inline)) inline Value bentIntegral (Value t) noexcept
    {
        if constexpr (arctangent)
        {
            const auto s = t / reach;
            const auto s2 = s * s;
            return reach * polynomial (integralTerms.terms, s2) * s2;
        }
        else
        {
            return 0.5 * t * t;
        }
    }

    template <typename Value>
    __attribute__ ((always_inline)) inline Value clip (const AntiderivativeShaper::Shape& shape, Value t) noexcept
    {
        const auto low = Value {} + shape.lowEdge, high = Value {} + shape.highEdge;
        const auto belowHigh = t < high ? t : high;
        return belowHigh > low ? belowHigh : low;
    }

    template <bool arctangent, typename Value>
    __attribute__ ((always_inline)) inline Value shapeOf (const AntiderivativeShaper::Shape& shape, Value t) noexcept
    {
        const auto bent = bentPart<arctangent> (clip (shape, t));
        return bent * (bent < Value {} ? Value {} + shape.negativeScale : Value {} + shape.positiveScale);
    }

    // The bent part's integral up to the clipped t, and the flat part's beyond it.
    template <bool arctangent, typename Value>
    __attribute__ ((always_inline)) inline Value antiderivativeOf (const AntiderivativeShaper::Shape& shape, Value t) noexcept
    {
        const auto clipped = clip (shape, t);
        const auto side = clipped < Value {} ? Value {} + shape.negativeScale : Value {} + shape.positiveScale;
        const auto flat = t > Value {} + shape.highEdge ? Value {} + shape.highValue : Value {} + shape.lowValue;
        return side * bentIntegral<arctangent> (clipped) + (t - clipped) * flat;
    }

    template <typename Vector>
    __attribute__ ((always_inline)) inline Vector loadVector (const double* values) noexcept
    {
        Vector x;
        std::memcpy (&x, values, sizeof (x));
        return x;
    }

    template <typename Mask>
    __attribute__ ((always_inline)) inline bool allOf (Mask mask) noexcept
    {
        return (mask[0] & mask[1] & mask[2] & mask[3]) != 0;
    }

    template <typename Mask>
    __attribute__ ((always_inline)) inline bool anyOf (Mask mask) noexcept
    {
        return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
    }

    // t[0] holds the last block's last input; the block's go after it. Driven hard, most
    // neighbours sit on one flat part together, and a vector of them is its flat values
    // without the antiderivatives; the others give the same bits either way.
    template <bool arctangent>
    __attribute__ ((always_inline)) inline void runCurve (const AntiderivativeShaper::Shape& shape, double* t,
                                                          float* samples, int numSamples) noexcept
    {
        const auto padded = (numSamples + width - 1) / width * width;
        const auto whole = numSamples / width * width;

        for (int i = 0; i < whole; i += width)
        {
            Floats x;
            std::memcpy (&x, samples + i, sizeof (x));
            const auto scaled = shape.scale * __builtin_convertvector (x, Doubles);
            std::memcpy (t + i + 1, &scaled, sizeof (scaled));
        }

        for (int i = whole; i < numSamples; ++i)
            t[i + 1] = shape.scale * (double) samples[i];

        for (int i = numSamples; i < padded; ++i)
            t[i + 1] = t[numSamples];

        const auto high = Doubles {} + shape.highEdge, low = Doubles {} + shape.lowEdge;
        const auto highValue = Doubles {} + shape.highValue, lowValue = Doubles {} + shape.lowValue;

        for (int i = 0; i < padded; i += width)
        {
            const auto now = loadVector<Doubles> (t + i + 1), before = loadVector<Doubles> (t + i);
            const auto onHigh = (now >= high) & (before >= high);
            const auto onLow = (now <= low) & (before <= low);
            Doubles y;

            if (allOf (onHigh | onLow))
            {
                y = onLow ? lowValue : highValue;
            }
            else
            {
                const auto step = now - before;
                y = (antiderivativeOf<arctangent> (shape, now) - antiderivativeOf<arctangent> (shape, before)) / step;

                const auto magnitude = step < Doubles {} ? -step : step;
                const auto close = magnitude < closest;

                if (anyOf (close))
                    y = close ? shapeOf<arctangent> (shape, 0.5 * (now + before)) : y;

                // On one flat part the mean is its value, however far apart the two inputs are.
                y = onHigh ? highValue : y;
                y = onLow ? lowValue : y;
            }

            const auto rounded = __builtin_convertvector (y, Floats);

            if (i < whole)
                std::memcpy (samples + i, &rounded, sizeof (rounded));
            else
                for (int lane = 0; i + lane < numSamples; ++lane)
                    samples[i + lane] = rounded[lane];
        }
    }

    template <bool arctangent>
    void baselineKernel (const AntiderivativeShaper::Shape& shape, double* t, float* samples, int numSamples) noexcept
    {
        runCurve<arctangent> (shape, t, samples, numSamples);
    }

#if KRELLFORM_AVX2_COPIES
    template <bool arctangent>
    KRELLFORM_TARGET_AVX2 void avx2Kernel (const AntiderivativeShaper::Shape& shape, double* t, float* samples,
                                           int numSamples) noexcept
    {
        runCurve<arctangent> (shape, t, samples, numSamples);
    }
#endif
}

void AntiderivativeShaper::prepare (int maxBlockSize)
{
    const auto length = (std::size_t) ((maxBlockSize + width - 1) / width * width + 1);
    t.assign (length, 0.0);
    avx2 = VectorDispatch::hasAvx2();
    setCurve ({ 1.0f, 1.0f, 0.5f });
}

void AntiderivativeShaper::setCurve (const Curve& curve) noexcept
{
    const auto hardClipOn = curve.hardClipGain > 1.0f;
    const auto softClipOn = curve.softClipGain > 1.0f;
    const auto symmetry = (double) curve.symmetry;

    shape.arctangent = softClipOn;
    shape.negativeScale = (double) (1.0f - curve.symmetry);
    shape.positiveScale = symmetry;
    shape.scale = hardClipOn ? (double) curve.hardClipGain : 1.0;

    // The hard clip's edges at +-1 after its gain, and the window's where the arctangent
    // reaches them, both as inputs to the arctangent.
    shape.highEdge = hardClipOn ? 1.0 : unbounded;
    shape.lowEdge = -shape.highEdge;

    if (softClipOn)
    {
        const auto gain = (double) curve.softClipGain;
        shape.scale *= gain;
        shape.highEdge = std::min (shape.highEdge * gain, SeriesMaths::tanUpToOne (symmetry));
        shape.lowEdge = std::max (shape.lowEdge * gain, -SeriesMaths::tanUpToOne (1.0 - symmetry));
    }

    const auto edgeValue = [this] (double edge) {
        if (!std::isfinite (edge))
            return 0.0;

        return shape.arctangent ? shapeOf<true> (shape, edge) : shapeOf<false> (shape, edge);
    };

    shape.highValue = edgeValue (shape.highEdge);
    shape.lowValue = edgeValue (shape.lowEdge);

#if KRELLFORM_AVX2_COPIES
    if (avx2)
        kernel = shape.arctangent ? avx2Kernel<true> : avx2Kernel<false>;
    else
#endif
        kernel = shape.arctangent ? baselineKernel<true> : baselineKernel<false>;

    if (!t.empty())
        t[0] = shape.scale * lastInput;
}

void AntiderivativeShaper::reset() noexcept
{
    lastInput = 0.0;
    std::fill (t.begin(), t.end(), 0.0);
}

void AntiderivativeShaper::processWithoutAveraging (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = shape.scale * (double) samples[i];
        samples[i] = (float) (shape.arctangent ? shapeOf<true> (shape, t) : shapeOf<false> (shape, t));
    }
}

void AntiderivativeShaper::process (float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto last = (double) samples[numSamples - 1];
    kernel (shape, t.data(), samples, numSamples);

    t[0] = t[(std::size_t) numSamples];
    lastInput = last;
}
