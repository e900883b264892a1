#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

// Four second-order recursions side by side in one four-lane vector: a step costs one
// recursion's latency for all four, which is what bounds the chain. Every lane runs the
// framework filters' transposed direct form II in their order of operations, so each
// gives the bits that filter would.
namespace BiquadLanes
{
    using Four = float __attribute__ ((vector_size (16)));
    using FourBits = std::int32_t __attribute__ ((vector_size (16)));

    inline Four select (FourBits mask, Four whereSet, Four otherwise) noexcept
    {
        return (Four) ((mask & (FourBits) whereSet) | (~mask & (FourBits) otherwise));
    }

    struct Coefficients
    {
        Four b0, b1, b2, a1, a2;
        // What an output snapped to +0 adds to the memories: (+0) * a is -0 for a negative a.
        Four zeroTimesA1, zeroTimesA2;
    };

    // Lanes 0 and 1 from one section, lanes 2 and 3 from another, each as b0, b1, b2, a1, a2.
    inline Coefficients pairOfPairs (const float* first, const float* second) noexcept
    {
        const auto lanes = [&] (int k) { return Four { first[k], first[k], second[k], second[k] }; };
        Coefficients c { lanes (0), lanes (1), lanes (2), lanes (3), lanes (4), {}, {} };
        c.zeroTimesA1 = Four {} * c.a1;
        c.zeroTimesA2 = Four {} * c.a2;
        return c;
    }

    struct Memory
    {
        Four v1 {}, v2 {};
    };

    // What a run of steps saw of its outputs: in rounded steps, a lane with a NaN or
    // infinite one gets NaN in nonFinite and keeps it (the others show it in their memories,
    // see hadNonFinite); smallest holds each lane's least magnitude (NaN aside).
    struct Witness
    {
        Four nonFinite {};
        Four smallest = Four {} + std::numeric_limits<float>::infinity();
    };

    // The framework's legacy filter rounds outputs within 1e-8 of zero (and NaN) to +0.
    enum class TinyOutputs
    {
        kept,    // no rounding, as the other modes' filters
        watched, // no rounding, but smallest in the witness shows whether one was due
        snapped  // rounded, exactly as the legacy filter does, and watched too
    };

    inline Four magnitudeOf (Four x) noexcept
    {
        return (Four) ((FourBits) x & (FourBits {} + 0x7fffffff));
    }

    constexpr float snapLimit = 1.0e-8f;

    // True in a lane that had an output that was not finite: out * a1 is then not finite,
    // nor v1, nor the next output, to the last step.
    inline FourBits hadNonFinite (const Witness& witness, const Memory& after) noexcept
    {
        const auto sum = witness.nonFinite + after.v1 * 0.0f + after.v2 * 0.0f;
        return sum != sum;
    }

    // True in a lane whose smallest output would have been rounded.
    inline FourBits snapWasDue (const Witness& witness) noexcept
    {
        return witness.smallest <= (Four {} + snapLimit);
    }

    // One step of every lane. Snapped, outputs within 1e-8 of zero (and NaN) are +0, as the
    // framework's legacy filter rounds them; the memories then take the products of the
    // unrounded output or the constant products of +0, picked after the multiplies. That
    // still lengthens the recursion, so the caller runs the steps watched, which give the
    // same bits as long as no rounding was due, and redoes them snapped when one was. With
    // checkFinite, a lane whose output is not finite (an overflow from absurdly large input)
    // gives silence and restarts from zero memory, so it never poisons later samples;
    // without it, the caller watches the outputs through the witness and redoes the steps
    // with the check when one was not finite, which gives the same bits.
    template <TinyOutputs tiny, bool checkFinite>
    __attribute__ ((always_inline)) inline Four step (const Coefficients& c, Memory& m, Four in, Witness& witness) noexcept
    {
        const auto out = in * c.b0 + m.v1;
        auto outTimesA1 = out * c.a1, outTimesA2 = out * c.a2;
        auto result = out;

        if constexpr (tiny != TinyOutputs::kept)
        {
            const auto magnitude = magnitudeOf (out);
            witness.smallest = magnitude < witness.smallest ? magnitude : witness.smallest;

            if constexpr (tiny == TinyOutputs::snapped)
            {
                const auto keep = magnitude > (Four {} + snapLimit);
                outTimesA1 = select (keep, outTimesA1, c.zeroTimesA1);
                outTimesA2 = select (keep, outTimesA2, c.zeroTimesA2);
                result = (Four) ((FourBits) out & keep);
            }
        }

        if constexpr (checkFinite)
        {
            const auto finite = magnitudeOf (out) <= (Four {} + std::numeric_limits<float>::max());
            m.v1 = (Four) ((FourBits) (in * c.b1 - outTimesA1 + m.v2) & finite);
            m.v2 = (Four) ((FourBits) (in * c.b2 - outTimesA2) & finite);
            return (Four) ((FourBits) result & finite);
        }
        else
        {
            // An output that is not finite makes every later memory value NaN or infinite, so
            // without the rounding a memory at the end of the steps shows it (see
            // hadNonFinite); the rounding takes a NaN output for a tiny one, so it is watched.
            if constexpr (tiny == TinyOutputs::snapped)
                witness.nonFinite += out * 0.0f;

            m.v1 = in * c.b1 - outTimesA1 + m.v2;
            m.v2 = in * c.b2 - outTimesA2;
            return result;
        }
    }

    // A frame's two channels side by side: lanes 0 and 1 of the steps take the high-pass
    // frames, lanes 2 and 3 the low-pass ones.
    using Pair = float __attribute__ ((vector_size (8)));

    inline Pair loadPair (const float* frame) noexcept
    {
        Pair x;
        std::memcpy (&x, frame, sizeof (x));
        return x;
    }

    inline void storePair (float* frame, Pair x) noexcept
    {
        std::memcpy (frame, &x, sizeof (x));
    }

    // Steps every lane over numFrames interleaved frames of each pair of lanes; returns
    // the witness of the outputs (see step). The high-pass outputs are stored through
    // onHighPassOut (four lanes in, the first two kept), which leaves the next stage's
    // element-wise work in the time the recursions wait on their last step.
    // The coefficients and the stage are copied in, so that the compiler keeps them in
    // registers: no store to a sample can then be taken for a change of them.
    template <TinyOutputs tiny, bool checkFinite, typename OnHighPassOut>
    __attribute__ ((always_inline)) inline Witness runFrames (const Coefficients& coefficients, Memory& memory, const float* highPassIn,
                                                              const float* lowPassIn, float* highPassOut, float* lowPassOut,
                                                              int numFrames, OnHighPassOut onHighPassOut) noexcept
    {
        const auto c = coefficients;
        auto m = memory;
        Witness witness;

        for (int i = 0; i < numFrames; ++i)
        {
            const auto in = __builtin_shufflevector (loadPair (highPassIn + 2 * i), loadPair (lowPassIn + 2 * i), 0, 1, 2, 3);
            const auto out = step<tiny, checkFinite> (c, m, in, witness);
            const auto highPassed = onHighPassOut (out);
            storePair (highPassOut + 2 * i, __builtin_shufflevector (highPassed, highPassed, 0, 1));
            storePair (lowPassOut + 2 * i, __builtin_shufflevector (out, out, 2, 3));
        }

        memory = m;
        return witness;
    }

    template <TinyOutputs tiny, bool checkFinite>
    __attribute__ ((always_inline)) inline Witness runFrames (const Coefficients& c, Memory& memory, const float* highPassIn,
                                                              const float* lowPassIn, float* highPassOut, float* lowPassOut,
                                                              int numFrames) noexcept
    {
        return runFrames<tiny, checkFinite> (c, memory, highPassIn, lowPassIn, highPassOut, lowPassOut, numFrames,
                                             [] (Four out) { return out; });
    }

    // The memories of the lanes not in active put back as they were.
    inline void keepInactiveLanes (Memory& memory, const Memory& before, FourBits active) noexcept
    {
        memory.v1 = select (active, memory.v1, before.v1);
        memory.v2 = select (active, memory.v2, before.v2);
    }

    // Both channels of numFrames frames into one interleaved run of pairs, and back, four
    // frames at a time; a mono span has no right channel and gives zero there.
    inline void interleave (const float* left, const float* right, float* frames, int numFrames) noexcept
    {
        int i = 0;

        for (; i + 4 <= numFrames; i += 4)
        {
            Four l, r {};
            std::memcpy (&l, left + i, sizeof (l));

            if (right != nullptr)
                std::memcpy (&r, right + i, sizeof (r));

            const Four first = __builtin_shufflevector (l, r, 0, 4, 1, 5), second = __builtin_shufflevector (l, r, 2, 6, 3, 7);
            std::memcpy (frames + 2 * i, &first, sizeof (first));
            std::memcpy (frames + 2 * i + 4, &second, sizeof (second));
        }

        for (; i < numFrames; ++i)
        {
            frames[2 * (size_t) i] = left[i];
            frames[2 * (size_t) i + 1] = right != nullptr ? right[i] : 0.0f;
        }
    }

    inline void deinterleave (const float* frames, float* left, float* right, int numFrames) noexcept
    {
        int i = 0;

        for (; i + 4 <= numFrames; i += 4)
        {
            Four first, second;
            std::memcpy (&first, frames + 2 * i, sizeof (first));
            std::memcpy (&second, frames + 2 * i + 4, sizeof (second));
            const Four l = __builtin_shufflevector (first, second, 0, 2, 4, 6), r = __builtin_shufflevector (first, second, 1, 3, 5, 7);
            std::memcpy (left + i, &l, sizeof (l));

            if (right != nullptr)
                std::memcpy (right + i, &r, sizeof (r));
        }

        for (; i < numFrames; ++i)
        {
            left[i] = frames[2 * (size_t) i];

            if (right != nullptr)
                right[i] = frames[2 * (size_t) i + 1];
        }
    }
}
