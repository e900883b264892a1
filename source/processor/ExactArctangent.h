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
// Two floats side by side, as the chain keeps a stereo frame.
using Pair = float __attribute__ ((vector_size (8)));
using PairBits = std::int32_t __attribute__ ((vector_size (8)));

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

    // atan (u) = u + u z (c1 + c2 z + ... + c16 z^15) with z = u^2 and ck = (-1)^k / (2k + 1):
    // the series itself, which for |u| <= tan (pi/8) leaves a truncation error near 2^-50.
    constexpr double c (int k) noexcept
    {
        return (k % 2 == 0 ? 1.0 : -1.0) / (2.0 * k + 1.0);
    }

    // In Estrin's order: pairs, then pairs of pairs, so the sum is four multiply-add
    // steps deep rather than fifteen.
    inline Doubles seriesTail (Doubles z) noexcept
    {
        const auto pair = [z] (int k) { return broadcast (c (k)) + broadcast (c (k + 1)) * z; };
        const auto z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;

        const auto q0 = pair (1) + pair (3) * z2, q1 = pair (5) + pair (7) * z2;
        const auto q2 = pair (9) + pair (11) * z2, q3 = pair (13) + pair (15) * z2;
        return (q0 + q1 * z4) + (q2 + q3 * z4) * z8;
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

    // Rounding is monotonic: when both ends of [r - m, r + m] round to the same float, so
    // does every value between, the exact arctangent included as long as the evaluation r
    // is off by less than m. It is off by at most 19 units of its last place in a sweep of
    // every 97th float, under 2^-47 of it; m is 2^-42 of it.
    constexpr double margin = 0x1p-42;

    struct Evaluation
    {
        Pair result;
        PairBits undecided;
    };

    inline Evaluation evaluate (Pair input) noexcept
    {
        const auto x = __builtin_convertvector (input, Doubles);
        const auto magnitude = (Doubles) ((Bits) x & ~broadcastBits (signBit));
        const auto small = __builtin_convertvector (magnitude < broadcast (identityBelow), PairBits);
        const auto atanOfMagnitude = arctangentOfMagnitude (magnitude);
        const auto estimate = (Doubles) ((Bits) atanOfMagnitude | ((Bits) x & broadcastBits (signBit)));
        const auto error = atanOfMagnitude * broadcast (margin);

        const auto rounded = __builtin_convertvector (estimate, Pair);
        const auto roundedBelow = __builtin_convertvector (estimate - error, Pair);
        const auto roundedAbove = __builtin_convertvector (estimate + error, Pair);

        // NaN always takes the library's path, whatever its estimate.
        const auto undecided = ((roundedBelow != roundedAbove) & ~small) | (input != input);
        return { (Pair) ((small & (PairBits) input) | (~small & (PairBits) rounded)), undecided };
    }

    inline float exactly (float x) noexcept
    {
        return static_cast<float> (std::atan (static_cast<double> (x)));
    }
}

// Two inputs at once, e.g. the two channels of one stereo frame. Inlined into the chain's
// loop, so a frame's arctangent overlaps its neighbours' filter recursions.
__attribute__ ((always_inline)) inline Pair ofPair (Pair x) noexcept
{
    auto evaluation = detail::evaluate (x);

    if (evaluation.undecided[0] != 0)
        evaluation.result[0] = detail::exactly (x[0]);

    if (evaluation.undecided[1] != 0)
        evaluation.result[1] = detail::exactly (x[1]);

    return evaluation.result;
}

inline float of (float x) noexcept
{
    return ofPair (Pair { x, x })[0];
}

// In place over a span of samples.
inline void ofSpan (float* samples, int numSamples) noexcept
{
    int i = 0;

    for (; i + 1 < numSamples; i += 2)
    {
        const auto result = ofPair (Pair { samples[i], samples[i + 1] });
        samples[i] = result[0];
        samples[i + 1] = result[1];
    }

    if (i < numSamples)
        samples[i] = of (samples[i]);
}
}
