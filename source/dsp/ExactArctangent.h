#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The saturator's arctangent: for every float x, exactly
// static_cast<float> (std::atan (static_cast<double> (x))), at a fraction of its cost.
// A double-precision estimate, atan (c) + atan (u) with c the middle of |x|'s half-octave
// (read off the float's bits, its arctangent from a table) and u = (|x| - c) / (1 + |x| c)
// no larger than 1/8, so that a seven-term series suffices, is far more accurate than a
// float's rounding step; only when it lands too close to the midpoint between two floats
// to tell which way the exact value rounds does a lane fall back to std::atan. The output
// bits depend on the estimate only through that test, so copies built for other
// processors may compute it differently (with fused multiply-adds, say) and still agree.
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

        constexpr std::int32_t floatSignBit = std::int32_t (0x80000000u);

        // Below this magnitude the arctangent rounds to its float argument itself; the lane
        // keeps its input bits, so a subnormal passes through even where the processor
        // flushes subnormals to zero.
        constexpr std::int32_t identityBelowBits = 0x39000000; // 2^-13
        constexpr std::int32_t infinityBits = 0x7f800000;

        // Infinity is estimated as 2^64, whose arctangent rounds to the same float.
        constexpr std::int32_t largestEstimatedBits = 0x5f800000;

        // The reduction points: 0 below 1/8 (where the series alone is accurate and no angle
        // cancels against it), then the middle of each half-octave up to 16; the last one also
        // takes everything above, where u tends to 1/14. A float's exponent and its top
        // mantissa bit name its half-octave. The angles are the arctangents rounded to nearest.
        constexpr int pointShift = 22;
        constexpr std::int32_t firstHalfOctave = ((127 - 3) << 1) - 1; // 1/8
        constexpr std::int32_t lastPoint = 14;
        constexpr double pointTangents[16] = {
            0.0,
            0x1.4p-3,
            0x1.cp-3,
            0x1.4p-2,
            0x1.cp-2,
            0x1.4p-1,
            0x1.cp-1,
            0x1.4p+0,
            0x1.cp+0,
            0x1.4p+1,
            0x1.cp+1,
            0x1.4p+2,
            0x1.cp+2,
            0x1.4p+3,
            0x1.cp+3,
            0.0,
        };
        constexpr double pointAngles[16] = {
            0.0,
            0x1.3d6eee8c6626cp-3,
            0x1.b90d7529260a2p-3,
            0x1.362773707ebccp-2,
            0x1.a64eec3cc23fdp-2,
            0x1.1e00babdefeb4p-1,
            0x1.700a7c5784634p-1,
            0x1.cac7c57846f9ep-1,
            0x1.0d38f2c5ba09fp+0,
            0x1.30b6d796a4da8p+0,
            0x1.4ae10fc6589a5p+0,
            0x1.5f97315254857p+0,
            0x1.6dcc57bb565fdp+0,
            0x1.789bd2c160054p+0,
            0x1.7fde80870c2a0p+0,
            0.0,
        };

        // atan (u) = u + u z (c1 + c2 z + ... + c6 z^5) with z = u^2: near-minimax for
        // |u| <= 1/8, where it is off by under 2^-58 of atan (u).
        constexpr double seriesCoefficients[] = {
            -0x1.55555555554c7p-2,
            0x1.99999999443edp-3,
            -0x1.2492489b207a3p-3,
            0x1.c71ba58f52ab5p-4,
            -0x1.7410227c8d8bap-4,
            0x1.2cbafa04ccb63p-4,
        };
        constexpr int numSeriesCoefficients = int (sizeof (seriesCoefficients) / sizeof (seriesCoefficients[0]));

        // How a copy multiplies-and-adds and reads a table: here in plain IEEE arithmetic and
        // lane by lane, which every target has. A copy built for a processor with more
        // derives from this and replaces either.
        struct PortableSteps
        {
            template <class Vector>
            __attribute__ ((always_inline)) static Vector multiplyAdd (Vector a, Vector b, Vector c) noexcept
            {
                return a * b + c;
            }

            template <int N>
            __attribute__ ((always_inline)) static Doubles<N> lookUp (const double (&table)[16], FloatBits<N> index) noexcept
            {
                Doubles<N> values;
#pragma GCC unroll 16
                for (int lane = 0; lane < N; ++lane)
                    values[lane] = table[index[lane]];
                return values;
            }
        };

        // Rounding is monotonic: when the estimate r is further than m from the midpoint
        // between two floats, the exact arctangent rounds as r does as long as r is off by
        // less than m. The midpoints are where the 29 mantissa bits a float drops read
        // 2^28; m is 2^11 units in the last place of r. The estimate, fused or not, is off
        // by at most 1.5 of them in a sweep of every 97th float (the series under 2^-58 of
        // it, the rest rounding), so the margin is over a thousand times wider, and in that
        // sweep one lane in 2^18 falls back.
        constexpr std::int64_t droppedBits = (std::int64_t (1) << 29) - 1;
        constexpr std::int64_t midpoint = std::int64_t (1) << 28;
        constexpr std::int64_t marginUlps = std::int64_t (1) << 11;

        template <int N>
        struct Evaluation
        {
            Floats<N> result;
            Bits<N> undecided;
        };

        // Each lane converted to its double-width type. Written lane by lane because GCC
        // widens a __builtin_convertvector half a register at a time, with the shuffles to
        // split and join; this way it is one instruction where the processor has it.
        template <int N, class Wide, class Narrow>
        __attribute__ ((always_inline)) inline Wide widened (Narrow narrow) noexcept
        {
            Wide wide;
#pragma GCC unroll 16
            for (int lane = 0; lane < N; ++lane)
                wide[lane] = narrow[lane];
            return wide;
        }

        template <int N, class Steps>
        __attribute__ ((always_inline)) inline Doubles<N> series (Doubles<N> u) noexcept
        {
            const auto z = u * u;
            auto tail = broadcast<N> (seriesCoefficients[numSeriesCoefficients - 1]);
#pragma GCC unroll 8
            for (int k = numSeriesCoefficients - 2; k >= 0; --k)
                tail = Steps::multiplyAdd (tail, z, broadcast<N> (seriesCoefficients[k]));
            return Steps::multiplyAdd (u * z, tail, u);
        }

        // Every lane alone: the estimate of atan (|x|), rounded to float and given x's sign.
        template <int N, class Steps>
        __attribute__ ((always_inline)) inline Evaluation<N> evaluate (Floats<N> input) noexcept
        {
            const auto inputBits = (FloatBits<N>) input;
            const auto magnitudeBits = inputBits & ~floatSignBit;
            const auto small = magnitudeBits < identityBelowBits;
            const auto notANumber = magnitudeBits > infinityBits;

            auto point = (magnitudeBits >> pointShift) - firstHalfOctave;
            point = point < 0 ? 0 : point;
            point = point > lastPoint ? lastPoint : point;
            const auto tangent = Steps::template lookUp<N> (pointTangents, point);
            const auto angle = Steps::template lookUp<N> (pointAngles, point);

            const auto estimatedBits = magnitudeBits < largestEstimatedBits ? magnitudeBits : largestEstimatedBits;
            const auto magnitude = widened<N, Doubles<N>> ((Floats<N>) estimatedBits);
            const auto u = (magnitude - tangent) / Steps::multiplyAdd (magnitude, tangent, broadcast<N> (1.0));
            const auto estimate = angle + series<N, Steps> (u);

            // Lanes below the identity threshold never come out undecided: their estimate lies
            // within x^3 / 3 of the float x, nowhere near a midpoint. NaN always takes the
            // library's path.
            const auto nearMidpoint = (((Bits<N>) estimate - (midpoint - marginUlps)) & droppedBits) <= 2 * marginUlps;
            const auto undecided = nearMidpoint | widened<N, Bits<N>> (notANumber);

            const auto rounded = (FloatBits<N>) __builtin_convertvector(estimate, Floats<N>) | (inputBits & floatSignBit);
            return { (Floats<N>) (small ? inputBits : rounded), undecided };
        }

        inline float exactly (float x) noexcept
        {
            return static_cast<float> (std::atan (static_cast<double> (x)));
        }

        // Halves folded onto each other, a few vector operations where lane by lane each
        // lane would be moved out of the vector on its own.
        template <int N>
        __attribute__ ((always_inline)) inline bool anyLane (Bits<N> mask) noexcept
        {
            if constexpr (N <= 2)
            {
                return (mask[0] | mask[N - 1]) != 0;
            }
            else
            {
                Bits<N / 2> low, high;
                std::memcpy (&low, &mask, sizeof (low));
                std::memcpy (&high, (const char*) &mask + sizeof (low), sizeof (high));
                return anyLane<N / 2> (low | high);
            }
        }

        template <int N>
        __attribute__ ((always_inline)) inline void settleUndecided (Evaluation<N>& evaluation, Floats<N> x) noexcept
        {
            for (int lane = 0; lane < N; ++lane)
                if (evaluation.undecided[lane] != 0)
                    evaluation.result[lane] = exactly (x[lane]);
        }

        // N inputs at once, the undecided lanes from the library.
        template <int N>
        __attribute__ ((always_inline)) inline Floats<N> ofLanes (Floats<N> x) noexcept
        {
            auto evaluation = evaluate<N, PortableSteps> (x);

            if (__builtin_expect (anyLane<N> (evaluation.undecided), 0))
                settleUndecided<N> (evaluation, x);

            return evaluation.result;
        }
    }

#if defined(__x86_64__) && defined(__linux__)
    // The steps of the copies built for wider processors, inlined only into code built for
    // them: the span loops below, and the signal chain's own copies.
    namespace detail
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
    }
#endif

    namespace detail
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
    }

    namespace detail
    {
        // Eight inputs at once in vectors of width lanes, inlined into a caller built for the
        // processor Steps are for; a value in, a value out, so that a caller can hand over
        // what it has in registers without a trip through memory.
        template <int width, class Steps>
        __attribute__ ((always_inline)) inline Floats<8> ofEight (Floats<8> x) noexcept
        {
            Floats<8> result;

#pragma GCC unroll 2
            for (int part = 0; part < 8 / width; ++part)
            {
                Floats<width> lanes;
                std::memcpy (&lanes, (const float*) &x + part * width, sizeof (lanes));
                auto evaluation = evaluate<width, Steps> (lanes);

                if (__builtin_expect (anyLane<width> (evaluation.undecided), 0))
                    settleUndecided<width> (evaluation, lanes);

                std::memcpy ((float*) &result + part * width, &evaluation.result, sizeof (lanes));
            }

            return result;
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

    // Where the arctangent clamped to [lower, upper] is already a bound: every x of at
    // least upperFrom's magnitude that is positive gives upper, every negative one of at
    // least lowerFrom's gives lower, as magnitudes read as integers, NaN never. The rounded
    // arctangent never decreases, so the smallest such magnitude found by bisection over
    // the float bits holds for all above it. Zeros and subnormals are left out: their
    // signs and flushing decide the clamp's bits there.
    struct Saturation
    {
        std::int32_t upperFrom, lowerFrom;
    };

    namespace detail
    {
        constexpr std::int32_t smallestNormalBits = 0x00800000;

        // The least magnitude bits in [smallestNormal, infinity] that reach the bound, or past
        // infinity when none does.
        template <class ReachesBound>
        std::int32_t firstReaching (ReachesBound reachesBound) noexcept
        {
            const auto at = [&] (std::int32_t bits) {
                float x;
                std::memcpy (&x, &bits, sizeof (x));
                return reachesBound (x);
            };

            if (!at (infinityBits))
                return infinityBits + 1;

            auto low = smallestNormalBits, high = infinityBits;

            if (at (low))
                return low;

            // reachesBound fails at low and holds at high.
            while (high - low > 1)
            {
                const auto middle = low + (high - low) / 2;
                (at (middle) ? high : low) = middle;
            }

            return high;
        }
    }

    inline Saturation saturationOf (float lower, float upper) noexcept
    {
        return { detail::firstReaching ([upper] (float x) { return of (x) >= upper; }),
                 detail::firstReaching ([lower] (float x) { return of (-x) <= lower; }) };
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
