#pragma once

#include <cmath>
#include <cstdint>

// The saturator's arctangent: for every float x, exactly
// static_cast<float> (std::atan (static_cast<double> (x))), at a fraction of its cost.
// A double-precision evaluation is accurate to far better than a float's rounding step;
// only when it lands too close to the midpoint between two floats to tell which way the
// exact value rounds does a lane fall back to std::atan. The evaluation uses plain IEEE
// double arithmetic in two-lane vectors (SSE2 on x86, NEON on aarch64), so it gives the
// same bits on every target that does not contract multiply-adds.
namespace ExactArctangent
{
namespace detail
{
    using Doubles = double __attribute__ ((vector_size (16)));
    using Bits = std::int64_t __attribute__ ((vector_size (16)));

    inline Doubles broadcast (double value) noexcept { return Doubles { value, value }; }
    inline Bits broadcastBits (std::int64_t value) noexcept { return Bits { value, value }; }

    inline Doubles select (Bits mask, Doubles whereSet, Doubles otherwise) noexcept
    {
        return (Doubles) ((mask & (Bits) whereSet) | (~mask & (Bits) otherwise));
    }

    constexpr std::int64_t signBit = std::int64_t (1) << 63;

    // Below this magnitude the arctangent rounds to its float argument itself, and the
    // evaluation below would otherwise have to care about float subnormal results.
    constexpr double identityBelow = 0x1p-13;

    constexpr double tanEighthPi = 0.41421356237309503;
    constexpr double tanThreeEighthsPi = 2.4142135623730949;
    constexpr double quarterPi = 0.78539816339744831;
    constexpr double halfPi = 1.5707963267948966;

    // atan (u) = u + u z (c1 + z (c2 + ...)) with z = u^2 and ck = (-1)^k / (2k + 1): the
    // series itself, which for |u| <= tan (pi/8) leaves a truncation error near 2^-50.
    constexpr int seriesTerms = 17;

    inline Doubles seriesTail (Doubles z) noexcept
    {
        auto sum = broadcast ((seriesTerms % 2 == 0 ? -1.0 : 1.0) / (2.0 * seriesTerms - 1.0));

        for (int k = seriesTerms - 2; k >= 1; --k)
            sum = broadcast ((k % 2 == 0 ? 1.0 : -1.0) / (2.0 * k + 1.0)) + z * sum;

        return sum;
    }

    // atan (|x|) from one of three reductions, each with a single division:
    //   |x| <= tan (pi/8):            atan (|x|)
    //   up to tan (3pi/8):   pi/4 + atan ((|x| - 1) / (|x| + 1))
    //   beyond, inf too:     pi/2 + atan (-1 / |x|)
    inline Doubles arctangentOfMagnitude (Doubles magnitude) noexcept
    {
        const auto middle = magnitude > broadcast (tanEighthPi);
        const auto outer = magnitude > broadcast (tanThreeEighthsPi);
        const auto one = broadcast (1.0);

        const auto numerator = select (outer, -one, select (middle, magnitude - one, magnitude));
        const auto denominator = select (outer, magnitude, select (middle, magnitude + one, one));
        const auto offset = select (outer, broadcast (halfPi), select (middle, broadcast (quarterPi), broadcast (0.0)));

        const auto u = numerator / denominator;
        const auto z = u * u;
        return offset + (u + u * (z * seriesTail (z)));
    }

    // A double rounds to float by its 29 low mantissa bits; 2^28 there is the exact
    // midpoint between two floats. The evaluation is off by at most a few tens of units
    // of those bits (19 in a sweep of every 97th float), so closer than this the rounding could go
    // either way.
    constexpr std::int64_t lowBits = (std::int64_t (1) << 29) - 1;
    constexpr std::int64_t midpoint = std::int64_t (1) << 28;
    constexpr std::int64_t undecidedWithin = std::int64_t (1) << 12;

    struct Evaluation
    {
        Doubles result;
        Bits undecided;
    };

    inline Evaluation evaluate (Doubles x) noexcept
    {
        const auto magnitude = (Doubles) ((Bits) x & ~broadcastBits (signBit));
        const auto small = magnitude < broadcast (identityBelow);
        const auto atanOfMagnitude = arctangentOfMagnitude (magnitude);
        const auto result = select (small, x, (Doubles) ((Bits) atanOfMagnitude | ((Bits) x & broadcastBits (signBit))));

        const auto distance = ((Bits) result & broadcastBits (lowBits)) - broadcastBits (midpoint);
        const auto nearMidpoint = distance < broadcastBits (undecidedWithin) && distance > broadcastBits (-undecidedWithin);
        const auto notANumber = x != x;

        return { result, (nearMidpoint & ~small) | notANumber };
    }

    inline float exactly (float x) noexcept
    {
        return static_cast<float> (std::atan (static_cast<double> (x)));
    }
}

// Two inputs at once, e.g. the two channels of one stereo frame.
inline void ofPair (float& first, float& second) noexcept
{
    using namespace detail;
    const auto evaluation = evaluate (Doubles { first, second });

    first = evaluation.undecided[0] != 0 ? exactly (first) : static_cast<float> (evaluation.result[0]);
    second = evaluation.undecided[1] != 0 ? exactly (second) : static_cast<float> (evaluation.result[1]);
}

inline float of (float x) noexcept
{
    auto unused = x;
    ofPair (x, unused);
    return x;
}

// In place over a span of samples.
inline void ofSpan (float* samples, int numSamples) noexcept
{
    int i = 0;

    for (; i + 1 < numSamples; i += 2)
        ofPair (samples[i], samples[i + 1]);

    if (i < numSamples)
        samples[i] = of (samples[i]);
}
}
