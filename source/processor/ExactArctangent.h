#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The saturator's arctangent: for every float x, exactly
// static_cast<float> (std::atan (static_cast<double> (x))), at a fraction of its cost.
// A double-precision evaluation is accurate to far better than a float's rounding step;
// only when it lands too close to the midpoint between two floats to tell which way the
// exact value rounds does a lane fall back to std::atan. The evaluation uses plain IEEE
// double arithmetic in vectors of any width, so it gives the same bits at every width and
// on every target that does not contract multiply-adds.
namespace ExactArctangent
{
    // Two floats side by side, as the chain keeps a stereo frame.
    using Pair = float __attribute__ ((vector_size (8)));
    using PairBits = std::int32_t __attribute__ ((vector_size (8)));

    namespace detail
    {
        // N doubles side by side: two fill an SSE2 or NEON register, four an AVX one, eight an
        // AVX-512 one; a wider vector than the processor has runs as several of its registers.
        // (GCC drops vector_size on an alias template, not on a class template's member.)
        template <int N>
        struct Vectors
        {
            typedef double Doubles __attribute__ ((vector_size (8 * N)));
            typedef std::int64_t Bits __attribute__ ((vector_size (8 * N)));
            typedef float Floats __attribute__ ((vector_size (4 * N)));
            typedef std::int32_t FloatBits __attribute__ ((vector_size (4 * N)));
        };

        template <int N>
        using Doubles = typename Vectors<N>::Doubles;
        template <int N>
        using Bits = typename Vectors<N>::Bits;
        template <int N>
        using Floats = typename Vectors<N>::Floats;
        template <int N>
        using FloatBits = typename Vectors<N>::FloatBits;

        template <int N>
        __attribute__ ((always_inline)) inline Doubles<N> broadcast (double value) noexcept
        {
            return Doubles<N> {} + value;
        }

        template <int N>
        __attribute__ ((always_inline)) inline Doubles<N> select (Bits<N> mask, Doubles<N> whereSet, Doubles<N> otherwise) noexcept
        {
            return (Doubles<N>) ((mask & (Bits<N>) whereSet) | (~mask & (Bits<N>) otherwise));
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
        template <int N>
        __attribute__ ((always_inline)) inline Doubles<N> seriesTail (Doubles<N> z) noexcept
        {
            const auto pair = [z] (int k) { return broadcast<N> (c (k)) + broadcast<N> (c (k + 1)) * z; };
            const auto z2 = z * z, z4 = z2 * z2, z8 = z4 * z4;

            const auto q0 = pair (1) + pair (3) * z2, q1 = pair (5) + pair (7) * z2;
            const auto q2 = pair (9) + pair (11) * z2, q3 = pair (13) + pair (15) * z2;
            return (q0 + q1 * z4) + (q2 + q3 * z4) * z8;
        }

        // atan (|x|) from one of three reductions, each with a single division:
        //   |x| <= tan (pi/8):            atan (|x|)
        //   up to tan (3pi/8):   pi/4 + atan ((|x| - 1) / (|x| + 1))
        //   beyond, inf too:     pi/2 + atan (-1 / |x|)
        template <int N>
        __attribute__ ((always_inline)) inline Doubles<N> arctangentOfMagnitude (Doubles<N> magnitude) noexcept
        {
            const auto middle = magnitude > broadcast<N> (tanEighthPi);
            const auto outer = magnitude > broadcast<N> (tanThreeEighthsPi);
            const auto one = broadcast<N> (1.0);

            const auto numerator = select<N> (outer, -one, select<N> (middle, magnitude - one, magnitude));
            const auto denominator = select<N> (outer, magnitude, select<N> (middle, magnitude + one, one));
            const auto offset = select<N> (outer, broadcast<N> (halfPi), select<N> (middle, broadcast<N> (quarterPi), broadcast<N> (0.0)));

            const auto u = numerator / denominator;
            const auto z = u * u;
            return offset + (u + u * (z * seriesTail<N> (z)));
        }

        // Rounding is monotonic: when both ends of [r - m, r + m] round to the same float, so
        // does every value between, the exact arctangent included as long as the evaluation r
        // is off by less than m. It is off by at most 19 units of its last place in a sweep of
        // every 97th float, under 2^-47 of it; m is 2^-42 of it.
        constexpr double margin = 0x1p-42;

        template <int N>
        struct Evaluation
        {
            Floats<N> result;
            FloatBits<N> undecided;
        };

        // Every lane alone, in plain IEEE double arithmetic: the same bits at any width.
        template <int N>
        __attribute__ ((always_inline)) inline Evaluation<N> evaluate (Floats<N> input) noexcept
        {
            const auto x = __builtin_convertvector(input, Doubles<N>);
            const auto magnitude = (Doubles<N>) ((Bits<N>) x & ~(Bits<N> {} + signBit));
            const auto small = __builtin_convertvector(magnitude < broadcast<N> (identityBelow), FloatBits<N>);
            const auto atanOfMagnitude = arctangentOfMagnitude<N> (magnitude);
            const auto estimate = (Doubles<N>) ((Bits<N>) atanOfMagnitude | ((Bits<N>) x & (Bits<N> {} + signBit)));
            const auto error = atanOfMagnitude * broadcast<N> (margin);

            const auto rounded = __builtin_convertvector(estimate, Floats<N>);
            const auto roundedBelow = __builtin_convertvector(estimate - error, Floats<N>);
            const auto roundedAbove = __builtin_convertvector(estimate + error, Floats<N>);

            // NaN always takes the library's path, whatever its estimate.
            const auto undecided = ((roundedBelow != roundedAbove) & ~small) | (input != input);
            return { (Floats<N>) ((small & (FloatBits<N>) input) | (~small & (FloatBits<N>) rounded)), undecided };
        }

        inline float exactly (float x) noexcept
        {
            return static_cast<float> (std::atan (static_cast<double> (x)));
        }

        // N inputs at once, the undecided lanes from the library.
        template <int N>
        __attribute__ ((always_inline)) inline Floats<N> ofLanes (Floats<N> x) noexcept
        {
            auto evaluation = evaluate<N> (x);

            for (int lane = 0; lane < N; ++lane)
                if (__builtin_expect (evaluation.undecided[lane] != 0, 0))
                    evaluation.result[lane] = exactly (x[lane]);

            return evaluation.result;
        }

        // N samples in place; only a pointer crosses into a caller built for wider vectors.
        template <int N>
        __attribute__ ((always_inline)) inline void ofLanesInPlace (float* samples) noexcept
        {
            Floats<N> x;
            std::memcpy (&x, samples, sizeof (x));
            x = ofLanes<N> (x);
            std::memcpy (samples, &x, sizeof (x));
        }
    }

    // Two inputs at once, e.g. the two channels of one stereo frame.
    __attribute__ ((always_inline)) inline Pair ofPair (Pair x) noexcept
    {
        return detail::ofLanes<2> (x);
    }

    inline float of (float x) noexcept
    {
        return ofPair (Pair { x, x })[0];
    }

    // In place over a span of samples, in the widest vectors the processor has.
    void ofSpan (float* samples, int numSamples) noexcept;

    namespace detail
    {
        // The copies ofSpan chooses from, each callable alone so that the checks and the
        // benchmarks reach the ones this processor would not pick.
        void ofSpanBaseline (float* samples, int numSamples) noexcept;
#if defined(__x86_64__) && defined(__linux__)
        void ofSpanAvx2 (float* samples, int numSamples) noexcept;
        void ofSpanAvx512 (float* samples, int numSamples) noexcept;
#endif
    }
}
