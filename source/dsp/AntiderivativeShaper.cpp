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
    // tan (1): the farthest the window's edges reach, where the polynomial is fitted.
    constexpr double reach = 1.5574077246549023;

    // The arctangent of reach * s for |s| <= 1 as an odd polynomial in s, from Chebyshev
    // interpolation at degree 11; its largest error there is 8e-5, its slope at 0 is
    // 1 - 7e-4 (0.006 dB below the legacy gain for small signals).
    constexpr double arctangentTerms[] { 1.5563071982097771, -1.2237240121565884, 1.4819461190270409,
                                         -1.48258289331381, 0.9088317401411459, -0.2408253752882672 };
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

    constexpr auto unbounded = std::numeric_limits<double>::infinity();

    template <typename Value>
    __attribute__ ((always_inline)) inline Value polynomial (const double* terms, Value s2) noexcept
    {
        Value sum = Value {} + terms[numTerms - 1];

        for (int k = numTerms - 2; k >= 0; --k)
            sum = sum * s2 + terms[k];

        return sum;
    }

    double bentPart (bool arctangent, double t) noexcept
    {
        if (!arctangent)
            return t;

        const auto s = t / reach;
        return polynomial (arctangentTerms, s * s) * s;
    }

    double clip (const AntiderivativeShaper::Shape& shape, double t) noexcept
    {
        return std::max (std::min (t, shape.highEdge), shape.lowEdge);
    }

    double shapeOf (const AntiderivativeShaper::Shape& shape, double t) noexcept
    {
        const auto bent = bentPart (shape.arctangent, clip (shape, t));
        return bent * (bent < 0.0 ? shape.negativeScale : shape.positiveScale);
    }

    // The kernel's arithmetic is in float, eight lanes wide: its means are formed without
    // the difference of two antiderivatives, so no digits cancel however close the inputs.
    using Eight = float __attribute__ ((vector_size (32)));
    using EightBits = int __attribute__ ((vector_size (32)));
    constexpr int width = 8;

    constexpr auto inverseReach = (float) (1.0 / reach);

    struct FloatTerms
    {
        float terms[numTerms];

        constexpr FloatTerms()
            : terms()
        {
            for (int k = 0; k < numTerms; ++k)
                terms[k] = (float) integralTerms.terms[k];
        }
    };

    constexpr FloatTerms floatIntegralTerms;

    // The shape's values, each in every lane.
    struct Lanes
    {
        explicit Lanes (const AntiderivativeShaper::Shape& shape) noexcept
            : scale ((float) shape.scale),
              low (Eight {} + (float) shape.lowEdge),
              high (Eight {} + (float) shape.highEdge),
              lowValue (Eight {} + (float) shape.lowValue),
              highValue (Eight {} + (float) shape.highValue),
              negativeScale (Eight {} + (float) shape.negativeScale),
              positiveScale (Eight {} + (float) shape.positiveScale)
        {
        }

        float scale;
        Eight low, high, lowValue, highValue, negativeScale, positiveScale;
    };

    __attribute__ ((always_inline)) inline Eight loadEight (const float* values) noexcept
    {
        Eight x;
        std::memcpy (&x, values, sizeof (x));
        return x;
    }

    __attribute__ ((always_inline)) inline Eight clipped (const Lanes& shape, Eight t) noexcept
    {
        const auto belowHigh = t < shape.high ? t : shape.high;
        return belowHigh > shape.low ? belowHigh : shape.low;
    }

    // Halves folded onto each other, in vector registers all along.
    __attribute__ ((always_inline)) inline bool allOf (EightBits mask) noexcept
    {
        mask &= __builtin_shufflevector (mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
        mask &= __builtin_shufflevector (mask, mask, 2, 3, 0, 1, 6, 7, 4, 5);
        mask &= __builtin_shufflevector (mask, mask, 1, 0, 3, 2, 5, 4, 7, 6);
        return mask[0] != 0;
    }

    // The mean of the bent part of the curve between a and b, both within its edges. With
    // B the bent part's integral from 0, even, and its side's scale s (negative or
    // positive t), the integral of the curve is s * B, and the mean
    //     s(b) * B[a, b] + (s(b) - s(a)) * B(a) / (b - a),
    // where B[a, b] = (B(b) - B(a)) / (b - a) is found without the subtraction: B is a
    // polynomial in t^2, and the divided difference of a polynomial is one too. The second
    // term is there only across 0, where a and b are as far apart as they are from it.
    template <bool arctangent, bool symmetric>
    __attribute__ ((always_inline)) inline Eight meanOfBent (const Lanes& shape, Eight a, Eight b) noexcept
    {
        const auto zero = Eight {};
        const auto sideA = a < zero ? shape.negativeScale : shape.positiveScale;
        const auto sideB = b < zero ? shape.negativeScale : shape.positiveScale;
        Eight slope, integralToA;

        if constexpr (arctangent)
        {
            // B(t) = reach * u Q(u) with s = t / reach, u = s^2. Q's Horner steps at uA give
            // Q(uA), and alongside them, stepped at uB, Q[uA, uB]; then
            // B[a, b] = reach * (uQ)[uA, uB] * (sA + sB) / reach, (uQ)[uA, uB] = Q(uA) + uB Q[uA, uB].
            const auto sA = a * inverseReach, sB = b * inverseReach;
            const auto uA = sA * sA, uB = sB * sB;
            auto atA = zero + floatIntegralTerms.terms[numTerms - 1];
            auto between = zero;

#pragma GCC unroll 8
            for (int k = numTerms - 2; k >= 0; --k)
            {
                between = between * uB + atA;
                atA = atA * uA + floatIntegralTerms.terms[k];
            }

            slope = (atA + uB * between) * (sA + sB);
            integralToA = (float) reach * uA * atA;
        }
        else
        {
            slope = 0.5f * (a + b);
            integralToA = 0.5f * a * a;
        }

        if constexpr (symmetric)
            return sideB * slope;

        const auto across = sideA != sideB;
        const auto span = across ? b - a : zero + 1.0f;
        const auto change = across ? (sideB - sideA) * integralToA / span : zero;
        return sideB * slope + change;
    }

    // t[0] holds the last block's last input; the block's go after it. The mean of the
    // curve from t[i] to t[i + 1] is that of its bent part between the two clipped, and of
    // its flat parts beyond, weighted by how far each reaches: a weighted mean of values
    // that all lie on the curve. Driven hard, most neighbours sit on one flat part
    // together: with the shortcut, a vector of them is its flat values without the rest,
    // which gives the same bits. Returns whether the shortcut paid: the vectors that took
    // it outnumber twice the changes between taking it and not, at each of which the
    // processor may have guessed the branch wrong (measured on noise and on music).
    template <bool arctangent, bool symmetric, bool shortcut>
    __attribute__ ((always_inline)) inline bool runCurve (const AntiderivativeShaper::Shape& settings, float* t,
                                                          float* samples, int numSamples) noexcept
    {
        const Lanes shape (settings);
        const auto padded = (numSamples + width - 1) / width * width;

        int whole = 0;

        for (; whole + width <= numSamples; whole += width)
        {
            const auto scaled = shape.scale * loadEight (samples + whole);
            std::memcpy (t + whole + 1, &scaled, sizeof (scaled));
        }

        for (int i = whole; i < numSamples; ++i)
            t[i + 1] = shape.scale * samples[i];

        for (int i = numSamples; i < padded; ++i)
            t[i + 1] = t[numSamples];

        int flatVectors = 0, changes = 0;
        auto wasFlat = false;

        for (int i = 0; i < padded; i += width)
        {
            const auto now = loadEight (t + i + 1), before = loadEight (t + i);
            const auto onHigh = (now >= shape.high) & (before >= shape.high);
            const auto onLow = (now <= shape.low) & (before <= shape.low);
            const auto flat = allOf (onHigh | onLow);
            flatVectors += flat ? 1 : 0;
            changes += flat != wasFlat ? 1 : 0;
            wasFlat = flat;
            Eight y;

            if (shortcut && flat)
            {
                y = onLow ? shape.lowValue : shape.highValue;
            }
            else
            {
                const auto clippedNow = clipped (shape, now), clippedBefore = clipped (shape, before);
                const auto bent = meanOfBent<arctangent, symmetric> (shape, clippedBefore, clippedNow);
                const auto within = (clippedNow == now) & (clippedBefore == before);

                const auto flatBefore = before >= shape.high ? shape.highValue : shape.lowValue;
                const auto flatNow = now >= shape.high ? shape.highValue : shape.lowValue;
                const auto sum = (clippedBefore - before) * flatBefore + (clippedNow - clippedBefore) * bent
                                 + (now - clippedNow) * flatNow;
                const auto step = within ? Eight {} + 1.0f : now - before;

                y = within ? bent : sum / step;
                y = onHigh ? shape.highValue : y;
                y = onLow ? shape.lowValue : y;
            }

            if (i < whole)
                std::memcpy (samples + i, &y, sizeof (y));
            else
                for (int lane = 0; i + lane < numSamples; ++lane)
                    samples[i + lane] = y[lane];
        }

        return flatVectors > 2 * changes;
    }

    template <bool arctangent, bool symmetric, bool shortcut>
    bool baselineKernel (const AntiderivativeShaper::Shape& shape, float* t, float* samples, int numSamples) noexcept
    {
        return runCurve<arctangent, symmetric, shortcut> (shape, t, samples, numSamples);
    }

#if KRELLFORM_AVX2_COPIES
    template <bool arctangent, bool symmetric, bool shortcut>
    KRELLFORM_TARGET_AVX2 bool avx2Kernel (const AntiderivativeShaper::Shape& shape, float* t, float* samples,
                                           int numSamples) noexcept
    {
        return runCurve<arctangent, symmetric, shortcut> (shape, t, samples, numSamples);
    }
#endif

    template <bool arctangent, bool symmetric, bool shortcut>
    AntiderivativeShaper::Kernel* copyFor (bool avx2) noexcept
    {
#if KRELLFORM_AVX2_COPIES
        if (avx2)
            return avx2Kernel<arctangent, symmetric, shortcut>;
#endif
        (void) avx2;
        return baselineKernel<arctangent, symmetric, shortcut>;
    }

    template <bool shortcut>
    AntiderivativeShaper::Kernel* copyFor (const AntiderivativeShaper::Shape& shape, bool avx2) noexcept
    {
        const auto symmetric = shape.negativeScale == shape.positiveScale;

        if (shape.arctangent)
            return symmetric ? copyFor<true, true, shortcut> (avx2) : copyFor<true, false, shortcut> (avx2);

        return symmetric ? copyFor<false, true, shortcut> (avx2) : copyFor<false, false, shortcut> (avx2);
    }
}

void AntiderivativeShaper::prepare (int maxBlockSize)
{
    const auto length = (std::size_t) ((maxBlockSize + width - 1) / width * width + 1);
    t.assign (length, 0.0f);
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

        return shapeOf (shape, edge);
    };

    shape.highValue = edgeValue (shape.highEdge);
    shape.lowValue = edgeValue (shape.lowEdge);

    // The copies for the shape: with the arctangent or without, symmetric or not.
    kernels = { copyFor<false> (shape, avx2), copyFor<true> (shape, avx2) };

    if (!t.empty())
        t[0] = (float) shape.scale * lastInput;
}

void AntiderivativeShaper::reset() noexcept
{
    lastInput = 0.0f;
    std::fill (t.begin(), t.end(), 0.0f);
}

void AntiderivativeShaper::processWithoutAveraging (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (float) shapeOf (shape, shape.scale * (double) samples[i]);
}

void AntiderivativeShaper::process (float* samples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto last = samples[numSamples - 1];
    // Where vectors on a flat part come and go at random, as in noise, the processor's
    // wrong guesses at the shortcut's branch cost more than it saves: the next block
    // takes it only when this one's would have paid.
    shortcut = kernels[shortcut ? 1 : 0](shape, t.data(), samples, numSamples);

    t[0] = t[(std::size_t) numSamples];
    lastInput = last;
}
