// The wide vectors never cross a call: the stages are inlined into each copy of the wet
// path, so the warning that passing them would differ between targets does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "SignalChain.h"

#include "BiquadLanes.h"
#include "ExactArctangent.h"
#include "ToneFilters.h"
#include "VectorDispatch.h"

#include <cmath>
#include <cstring>
#include <limits>

// Every stage of the wet path is inlined into the copy of it built for the processor.
#define KRELLFORM_STAGE __attribute__ ((always_inline)) inline

namespace
{
    using Lanes = SignalChain::Lanes;
    using BiquadLanes::Four;
    using BiquadLanes::FourBits;

    // The element-wise loops in four-lane vectors, the last few samples in one-lane ones,
    // so every sample sees the same arithmetic; the compiler would leave them scalar.
    using One = float __attribute__ ((vector_size (4)));

    template <typename Body>
    KRELLFORM_STAGE void forEachVector (int numSamples, Body&& body) noexcept
    {
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            body (Four {}, i);

        for (; i < numSamples; ++i)
            body (One {}, i);
    }

    template <typename Vector>
    KRELLFORM_STAGE Vector load (const float* samples) noexcept
    {
        Vector x;
        std::memcpy (&x, samples, sizeof (x));
        return x;
    }

    template <typename Vector>
    KRELLFORM_STAGE void store (float* samples, Vector x) noexcept
    {
        std::memcpy (samples, &x, sizeof (x));
    }

    template <typename Vector>
    KRELLFORM_STAGE Vector magnitudeOf (Vector x) noexcept
    {
        using Mask = decltype (x < x);
        return (Vector) ((Mask) x & (Mask {} + 0x7fffffff));
    }

    template <typename Vector>
    KRELLFORM_STAGE Vector select (decltype (Vector {} < Vector {}) mask, Vector whereSet, Vector otherwise) noexcept
    {
        using Mask = decltype (mask);
        return (Vector) ((mask & (Mask) whereSet) | (~mask & (Mask) otherwise));
    }

    // a < b ? a : b and a > b ? a : b in every lane, b where the two are equal or either is
    // NaN. On x86 these are exactly the rules of one minimum or maximum instruction, which
    // the compiler does not pick for the comparisons by itself.
    template <typename Vector>
    KRELLFORM_STAGE Vector lesserOf (Vector a, Vector b) noexcept
    {
        return a < b ? a : b;
    }

    template <typename Vector>
    KRELLFORM_STAGE Vector greaterOf (Vector a, Vector b) noexcept
    {
        return a > b ? a : b;
    }

#if defined(__SSE__)
    template <>
    KRELLFORM_STAGE Four lesserOf (Four a, Four b) noexcept
    {
        return __builtin_ia32_minps (a, b);
    }

    template <>
    KRELLFORM_STAGE Four greaterOf (Four a, Four b) noexcept
    {
        return __builtin_ia32_maxps (a, b);
    }
#endif

    // As jlimit: the lower bound tested first, NaN passed through.
    template <typename Vector>
    KRELLFORM_STAGE Vector limit (float lower, float upper, Vector x) noexcept
    {
        return greaterOf (Vector {} + lower, lesserOf (Vector {} + upper, x));
    }

    void clearMemory (SignalChain::Biquad& filter) noexcept
    {
        filter.v1 = Lanes {};
        filter.v2 = Lanes {};
    }

    void setCoefficients (SignalChain::Biquad& filter, const float* c) noexcept
    {
        std::copy_n (c, 5, filter.coefficients);
    }

    // The framework filter clears its memory when its design order changes; the designs
    // here keep one coefficient count for both orders, so the chain does it instead.
    void restartOnOrderChange (SignalChain::Biquad& filter, int& lastOrder, int order) noexcept
    {
        if (order != lastOrder)
        {
            clearMemory (filter);
            lastOrder = order;
        }
    }

    // A sample that is NaN or infinite, whether it came from the host or from an
    // overflow of the gains or the mix, is taken as silence where it appears.
    template <typename Vector>
    KRELLFORM_STAGE Vector silenced (Vector x) noexcept
    {
        using Mask = decltype (x < x);
        return (Vector) ((Mask) x & (magnitudeOf (x) <= (Vector {} + std::numeric_limits<float>::max())));
    }

    void silenceNonFinite (float* samples, int numSamples) noexcept
    {
        forEachVector (numSamples, [samples] (auto vectorType, int i) {
            using Vector = decltype (vectorType);
            store (samples + i, silenced (load<Vector> (samples + i)));
        });
    }

    // A gain as the framework's buffer applies it: 1 leaves a sample as it is, 0 clears it,
    // any other multiplies. A product by 1 is the sample itself, so only 0 needs a mask.
    struct BufferGain
    {
        explicit BufferGain (float gainToApply) noexcept
            : gain (gainToApply),
              kept (gainToApply == 0.0f ? 0 : -1)
        {
        }

        template <typename Vector>
        KRELLFORM_STAGE Vector operator() (Vector x) const noexcept
        {
            using Mask = decltype (x < x);
            return (Vector) ((Mask) (x * gain) & (Mask {} + kept));
        }

        float gain;
        std::int32_t kept;
    };

    // The framework's block filter rounds tiny memory values to zero at the end of each block.
    void snapMemoryToZero (SignalChain::Biquad& filter, int numLanes) noexcept
    {
        for (int lane = 0; lane < numLanes; ++lane)
        {
            auto v1 = filter.v1[lane], v2 = filter.v2[lane];
            juce::dsp::util::snapToZero (v1);
            juce::dsp::util::snapToZero (v2);
            filter.v1[lane] = v1;
            filter.v2[lane] = v2;
        }
    }

    constexpr auto chunk = SignalChain::framesPerChunk;

    // The frames shaped together: one vector of eight values for the arctangent.
    constexpr int framesPerGroup = 4;
    static_assert (chunk % framesPerGroup == 0);

    // One chunk's frames on their way through the recursions, both channels interleaved;
    // on whole cache lines, so that no vector load or store straddles two. The low-pass
    // reads one of its two inputs while the high-pass's outputs are shaped into the other.
    struct alignas (64) ChunkFrames
    {
        float highPassIn[2 * chunk], driven[2 * chunk], lowPassIn[2][2 * chunk], lowPassOut[2 * chunk];
        int lowPassReads = 0;
    };

    const FourBits highPassLanes { -1, -1, 0, 0 };

    // The hard clip and the gain before the arctangent.
    struct Drive
    {
        // A clip that is off is a gain of 1 and limits at infinity, which give every
        // non-NaN sample back as it was, so the steps never test which are on.
        explicit Drive (const SignalChain::Settings& settings) noexcept
            : hardClipGain (settings.hardClipGain > 1.0f ? settings.hardClipGain : 1.0f),
              hardClipLimit (settings.hardClipGain > 1.0f ? 1.0f : std::numeric_limits<float>::infinity()),
              softClipGain (settings.softClipGain > 1.0f ? settings.softClipGain : 1.0f)
        {
        }

        template <typename Vector>
        KRELLFORM_STAGE Vector operator() (Vector x) const noexcept
        {
            return limit (-hardClipLimit, hardClipLimit, x * hardClipGain) * softClipGain;
        }

        float hardClipGain, hardClipLimit, softClipGain;
    };

    using Eight = ExactArctangent::detail::Floats<8>;

    KRELLFORM_STAGE bool allLanes (FourBits lanes) noexcept
    {
#if defined(__SSE__)
        return __builtin_ia32_movmskps ((Four) lanes) == 0xf;
#else
        return (lanes[0] & lanes[1] & lanes[2] & lanes[3]) != 0;
#endif
    }

    KRELLFORM_STAGE bool anyLane (FourBits lanes) noexcept
    {
        return (lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0;
    }

    // The arctangent of a group's eight values, in the vectors and steps of the
    // processor the copy of the wet path is built for.
    struct BaselineArctangent
    {
        KRELLFORM_STAGE static Eight ofGroup (Eight values) noexcept
        {
            return ExactArctangent::detail::ofEight<8, ExactArctangent::detail::PortableSteps> (values);
        }
    };

#if KRELLFORM_WET_PATH_COPIES
    struct Avx2Arctangent
    {
        KRELLFORM_STAGE static Eight ofGroup (Eight values) noexcept
        {
            return ExactArctangent::detail::ofEight<4, ExactArctangent::detail::FusedSteps> (values);
        }
    };

    struct Avx512Arctangent
    {
        KRELLFORM_STAGE static Eight ofGroup (Eight values) noexcept
        {
            return ExactArctangent::detail::ofEight<8, ExactArctangent::detail::FusedPermutingSteps> (values);
        }
    };
#endif

    // A saturation threshold's magnitude bits as the float they read, NaN past infinity.
    inline float thresholdOf (std::int32_t magnitudeBits) noexcept
    {
        if (magnitudeBits > 0x7f800000)
            return std::numeric_limits<float>::quiet_NaN();

        float threshold;
        std::memcpy (&threshold, &magnitudeBits, sizeof (threshold));
        return threshold;
    }

    // The arctangent soft clip in the symmetry window and the asymmetric scaler, from a
    // group of driven frames to the low-pass's input.
    template <class Arctangent>
    struct Shape
    {
        Shape (const SignalChain::Settings& settings, ExactArctangent::Saturation saturation, FourBits unusedLanes) noexcept
            : softClipOn (settings.softClipGain > 1.0f),
              symmetry (settings.symmetry),
              lower (settings.symmetry - 1.0f),
              negativeScale (1.0f - settings.symmetry),
              upperFrom (Four {} + thresholdOf (saturation.upperFrom)),
              lowerFrom (Four {} - thresholdOf (saturation.lowerFrom)),
              ignoredLanes (unusedLanes),
              upperShaped (scaled (Four {} + symmetry)),
              lowerShaped (scaled (Four {} + lower))
        {
        }

        // The group's first two frames in one vector, its last two in the other.
        KRELLFORM_STAGE void operator() (Four first, Four second, float* shaped) const noexcept
        {
            if (softClipOn)
            {
                // Driven input mostly lies where the window clamps: such a group needs no
                // arctangent, and its values are the bounds, shaped.
                if (allLanes (atABound (first) & atABound (second)))
                {
                    store (shaped, select ((FourBits) first < 0, lowerShaped, upperShaped));
                    store (shaped + 4, select ((FourBits) second < 0, lowerShaped, upperShaped));
                    return;
                }

                const auto saturated = Arctangent::ofGroup (__builtin_shufflevector (first, second, 0, 1, 2, 3, 4, 5, 6, 7));
                first = limit (lower, symmetry, Four (__builtin_shufflevector (saturated, saturated, 0, 1, 2, 3)));
                second = limit (lower, symmetry, Four (__builtin_shufflevector (saturated, saturated, 4, 5, 6, 7)));
            }

            store (shaped, scaled (first));
            store (shaped + 4, scaled (second));
        }

        KRELLFORM_STAGE void operator() (const float* driven, float* shaped) const noexcept
        {
            (*this) (load<Four> (driven), load<Four> (driven + 4), shaped);
        }

        KRELLFORM_STAGE Four scaled (Four x) const noexcept
        {
            return x * select (x < Four {}, Four {} + negativeScale, Four {} + symmetry);
        }

        // Lanes whose arctangent, clamped, is one of the window's bounds (see Saturation);
        // the lanes a mono chunk leaves unused count as such.
        KRELLFORM_STAGE FourBits atABound (Four x) const noexcept
        {
            return (x >= upperFrom) | (x <= lowerFrom) | ignoredLanes;
        }

        bool softClipOn;
        float symmetry, lower, negativeScale;
        // Normal floats, so that comparing a flushed or subnormal sample with them is exact;
        // NaN where no sample reaches the bound, which no comparison passes.
        Four upperFrom, lowerFrom;
        FourBits ignoredLanes;
        Four upperShaped, lowerShaped;
    };

    KRELLFORM_STAGE Four lowerHalf (Eight x) noexcept
    {
        return __builtin_shufflevector (x, x, 0, 1, 2, 3);
    }

    KRELLFORM_STAGE Four upperHalf (Eight x) noexcept
    {
        return __builtin_shufflevector (x, x, 4, 5, 6, 7);
    }

    // Silence for what is not finite, then the input gain, on the wet copy only (a gain
    // above 1 can take a finite sample beyond the float range, so it is silenced again),
    // as the chunk's frames are interleaved for the recursions; a mono chunk's right
    // values are zero.
    struct Input
    {
        template <typename Vector>
        KRELLFORM_STAGE Vector operator() (Vector x) const noexcept
        {
            return silenced (gain (silenced (x)));
        }

        KRELLFORM_STAGE void operator() (const float* left, const float* right, float* frames, int numFrames) const noexcept
        {
            int i = 0;

            for (; i + 8 <= numFrames; i += 8)
            {
                const auto l = (*this) (load<Eight> (left + i));
                const auto r = right != nullptr ? (*this) (load<Eight> (right + i)) : Eight {};
                const Four halves[][2] = { { lowerHalf (l), lowerHalf (r) }, { upperHalf (l), upperHalf (r) } };

                for (int half = 0; half < 2; ++half)
                {
                    const auto [hl, hr] = halves[half];
                    store (frames + 2 * i + 8 * half, Four (__builtin_shufflevector (hl, hr, 0, 4, 1, 5)));
                    store (frames + 2 * i + 8 * half + 4, Four (__builtin_shufflevector (hl, hr, 2, 6, 3, 7)));
                }
            }

            for (; i < numFrames; ++i)
            {
                store (frames + 2 * i, (*this) (load<One> (left + i)));
                store (frames + 2 * i + 1, right != nullptr ? (*this) (load<One> (right + i)) : One {});
            }
        }

        BufferGain gain;
    };

    // Wet into dry, dry + (wet - dry) * mix, then the output gain and silence for what is
    // not finite, as the low-pass's interleaved outputs go back to their channels.
    struct Output
    {
        template <typename Vector>
        KRELLFORM_STAGE Vector operator() (Vector dryIn, Vector wet) const noexcept
        {
            const auto dry = silenced (dryIn);
            return silenced (gain (dry + (wet - dry) * mix));
        }

        KRELLFORM_STAGE void operator() (const float* frames, float* left, float* right, int numFrames) const noexcept
        {
            int i = 0;

            for (; i + 8 <= numFrames; i += 8)
            {
                Four l[2], r[2];

                for (int half = 0; half < 2; ++half)
                {
                    const auto first = load<Four> (frames + 2 * i + 8 * half), second = load<Four> (frames + 2 * i + 8 * half + 4);
                    l[half] = __builtin_shufflevector (first, second, 0, 2, 4, 6);
                    r[half] = __builtin_shufflevector (first, second, 1, 3, 5, 7);
                }

                store (left + i, (*this) (load<Eight> (left + i), Eight (__builtin_shufflevector (l[0], l[1], 0, 1, 2, 3, 4, 5, 6, 7))));

                if (right != nullptr)
                    store (right + i, (*this) (load<Eight> (right + i), Eight (__builtin_shufflevector (r[0], r[1], 0, 1, 2, 3, 4, 5, 6, 7))));
            }

            for (; i < numFrames; ++i)
            {
                store (left + i, (*this) (load<One> (left + i), load<One> (frames + 2 * i)));

                if (right != nullptr)
                    store (right + i, (*this) (load<One> (right + i), load<One> (frames + 2 * i + 1)));
            }
        }

        float mix;
        BufferGain gain;
    };

    template <class Arctangent>
    struct Stages
    {
        Input input;
        Drive drive;
        Shape<Arctangent> shape;
        Output output;
    };

    // Whether the last chunk's legacy steps had an output to round: while a signal decays
    // into silence, the next chunk runs snapped at once rather than twice.
    struct SnapHistory
    {
        bool snappedLastChunk = false;
    };

    // Steps from frame first of the chunk, the drive applied to the high-pass outputs, and
    // with shapes, each group of frames shaped as soon as it is driven: the arctangent's
    // long chains then overlap the steps still to come, where as a pass of their own they
    // would hold up the next chunk's. The coefficients and the stages are copied, so that
    // they stay in registers: no store to a sample can be taken for a change of them.
    template <BiquadLanes::TinyOutputs tiny, bool checkFinite, bool shapes, class Stages>
    KRELLFORM_STAGE BiquadLanes::Witness runFrames (const BiquadLanes::Coefficients& coefficients, BiquadLanes::Memory& memory,
                                                    ChunkFrames& frames, int first, int numFrames, const Stages& stagesIn) noexcept
    {
        const auto c = coefficients;
        const auto stages = stagesIn;
        const auto* lowPassIn = frames.lowPassIn[frames.lowPassReads];
        auto* shaped = frames.lowPassIn[1 - frames.lowPassReads];
        auto m = memory;
        BiquadLanes::Witness witness;

        using BiquadLanes::loadPair, BiquadLanes::storePair;
        const auto stepAt = [&] (int i) {
            const auto in = __builtin_shufflevector (loadPair (frames.highPassIn + 2 * i), loadPair (lowPassIn + 2 * i), 0, 1, 2, 3);
            const auto out = BiquadLanes::step<tiny, checkFinite> (c, m, in, witness);
            storePair (frames.lowPassOut + 2 * i, __builtin_shufflevector (out, out, 2, 3));
            return stages.drive (out);
        };
        const auto stepAndStoreAt = [&] (int i) {
            const auto driven = stepAt (i);
            storePair (frames.driven + 2 * i, __builtin_shufflevector (driven, driven, 0, 1));
        };

        const auto end = first + numFrames;
        int i = first;

        // A run that drives the high-pass starts its chunk (see runRecursions), and so its
        // first group; the low-pass alone goes frame by frame up to its first whole group.
        jassert (!shapes || first == 0);

        for (; i < end && i % framesPerGroup != 0; ++i)
            stepAndStoreAt (i);

        // Whole groups, each shaped from the registers as soon as it is driven. A group read
        // back from where its frames were just stored would wait for the stores to complete.
        // Its inputs and outputs go four values to a vector, and only the high-pass lanes are
        // driven.
        for (; i + framesPerGroup <= end; i += framesPerGroup)
        {
            Four highPassed[2];

#pragma GCC unroll 2
            for (int half = 0; half < 2; ++half)
            {
                const auto frame = 2 * i + 4 * half;
                const auto highPassIn = load<Four> (frames.highPassIn + frame), lowPassInput = load<Four> (lowPassIn + frame);
                const auto earlier = BiquadLanes::step<tiny, checkFinite> (c, m, __builtin_shufflevector (highPassIn, lowPassInput, 0, 1, 4, 5), witness);
                const auto later = BiquadLanes::step<tiny, checkFinite> (c, m, __builtin_shufflevector (highPassIn, lowPassInput, 2, 3, 6, 7), witness);
                store (frames.lowPassOut + frame, Four (__builtin_shufflevector (earlier, later, 2, 3, 6, 7)));
                highPassed[half] = stages.drive (Four (__builtin_shufflevector (earlier, later, 0, 1, 4, 5)));
            }

            if constexpr (shapes)
            {
                stages.shape (highPassed[0], highPassed[1], shaped + 2 * i);
            }
            else
            {
                store (frames.driven + 2 * i, highPassed[0]);
                store (frames.driven + 2 * i + 4, highPassed[1]);
            }
        }

        for (; i < end; ++i)
            stepAndStoreAt (i);

        memory = m;
        return witness;
    }

    // The groups from frame first to numFrames of the chunk, shaped from the driven frames.
    template <class Shape>
    KRELLFORM_STAGE void shapeGroups (ChunkFrames& frames, int first, int numFrames, const Shape& shape) noexcept
    {
        for (int group = first; group < numFrames; group += framesPerGroup)
            shape (frames.driven + 2 * group, frames.lowPassIn[1 - frames.lowPassReads] + 2 * group);
    }

    // numFrames steps from frame first of the chunk for the lanes in active; the others'
    // memories stay as they were. The steps run in their cheapest form that can give the
    // right bits, and again from the same memories in the exact form only when an output
    // showed that they did not: the legacy rounding when an output was due for it, the
    // finite check when one was not finite. The same bits, with the exact forms' cost only
    // on the rare chunk that needs them. The exact forms leave the shaping to a pass over
    // the groups that end in the run, which keeps their code small.
    template <bool legacy, bool mayShape, class Stages>
    KRELLFORM_STAGE void runLanes (const BiquadLanes::Coefficients& c, BiquadLanes::Memory& memory, ChunkFrames& frames, int first,
                                   int numFrames, FourBits active, const Stages& stages, SnapHistory& history) noexcept
    {
        using BiquadLanes::TinyOutputs;

        if (numFrames <= 0)
            return;

        const auto before = memory;
        const auto shapes = mayShape && anyLane (active & highPassLanes);
        constexpr auto cheapest = legacy ? TinyOutputs::watched : TinyOutputs::kept;
        constexpr auto exact = legacy ? TinyOutputs::snapped : TinyOutputs::kept;
        BiquadLanes::Witness witness;
        auto exactly = false;

        if (legacy && history.snappedLastChunk)
        {
            witness = runFrames<exact, false, false, Stages> (c, memory, frames, first, numFrames, stages);
            history.snappedLastChunk = anyLane (BiquadLanes::snapWasDue (witness) & active);
            exactly = true;
        }
        else
        {
            if (shapes)
                witness = runFrames<cheapest, false, mayShape, Stages> (c, memory, frames, first, numFrames, stages);
            else
                witness = runFrames<cheapest, false, false, Stages> (c, memory, frames, first, numFrames, stages);

            if (legacy && anyLane (BiquadLanes::snapWasDue (witness) & active))
            {
                memory = before;
                witness = runFrames<exact, false, false, Stages> (c, memory, frames, first, numFrames, stages);
                history.snappedLastChunk = true;
                exactly = true;
            }
        }

        if (anyLane (BiquadLanes::hadNonFinite (witness, memory) & active))
        {
            memory = before;
            runFrames<exact, true, false, Stages> (c, memory, frames, first, numFrames, stages);
            exactly = true;
        }

        if (mayShape && shapes && exactly)
            shapeGroups (frames, first, (first + numFrames) / framesPerGroup * framesPerGroup, stages.shape);

        BiquadLanes::keepInactiveLanes (memory, before, active);
    }

    // The high-pass over this chunk's frames and the low-pass over the last chunk's; at the
    // ends of a span one of the two has fewer frames or none, and the low-pass alone has
    // nothing to shape. Only the last chunk of a span is short, so the high-pass never has
    // more frames than a low-pass that has any: a run that drives the high-pass starts at
    // the chunk's first frame.
    template <bool legacy, class Stages>
    KRELLFORM_STAGE void runRecursions (const BiquadLanes::Coefficients& c, BiquadLanes::Memory& memory, ChunkFrames& frames,
                                        int highPassFrames, int lowPassFrames, FourBits lanes, const Stages& stages,
                                        SnapHistory& history) noexcept
    {
        const auto both = juce::jmin (highPassFrames, lowPassFrames);
        runLanes<legacy, true, Stages> (c, memory, frames, 0, both, lanes, stages, history);
        runLanes<legacy, true, Stages> (c, memory, frames, both, highPassFrames - both, lanes & highPassLanes, stages, history);
        runLanes<legacy, false, Stages> (c, memory, frames, both, lowPassFrames - both, lanes & ~highPassLanes, stages, history);
    }

    // Without the high-pass, the drive on the chunk's input instead.
    KRELLFORM_STAGE void drivePassedThrough (const float* in, float* driven, int numFrames, const Drive& drive) noexcept
    {
        forEachVector (2 * numFrames, [=, &drive] (auto vectorType, int i) {
            using Vector = decltype (vectorType);
            store (driven + i, drive (load<Vector> (in + i)));
        });
    }

    // The filters a span's wet path runs and carries on, and where its arctangent saturates.
    struct WetPath
    {
        SignalChain::Biquad& highPass;
        SignalChain::Biquad& lowPass;
        ExactArctangent::Saturation saturation;
    };

    // High-pass, hard clip, arctangent soft clip in the symmetry window, asymmetric scaler and
    // low-pass, chunk by chunk: the four recursions step together in one four-lane vector,
    // the low-pass over the chunk the rest of the path finished last. Each sample sees the
    // same arithmetic in the same order as in one loop; only independent samples are reordered.
    template <bool stereo, bool legacy, class Arctangent>
    KRELLFORM_STAGE void runWetPathIn (const WetPath& path, float* left, float* right, int numSamples,
                                       const SignalChain::Settings& settings) noexcept
    {
        auto& highPass = path.highPass;
        auto& lowPass = path.lowPass;
        const auto highPassOn = settings.highPassFrequency > 0;

        // A mono span runs lane 1 from silence and leaves its memories as they were.
        const auto lanes = stereo ? FourBits { -1, -1, -1, -1 } : FourBits { -1, 0, -1, 0 };
        const auto ofLanes = [lanes] (Lanes highPassValue, Lanes lowPassValue) {
            return (Four) ((FourBits) __builtin_shufflevector (highPassValue, lowPassValue, 0, 1, 2, 3) & lanes);
        };

        const auto coefficients = BiquadLanes::pairOfPairs (highPass.coefficients, lowPass.coefficients);
        BiquadLanes::Memory memory { ofLanes (highPass.v1, lowPass.v1), ofLanes (highPass.v2, lowPass.v2) };
        // Only these are read before the chunk loop writes them: the low-pass lanes step over
        // their inputs in the first chunk (their memories kept as they were), and a short last
        // group is shaped whole. Clearing the rest would cost a short block more than its steps.
        ChunkFrames frames;
        std::memset (frames.lowPassIn, 0, sizeof (frames.lowPassIn));
        std::memset (frames.driven, 0, sizeof (frames.driven));
        const Stages<Arctangent> stages { Input { BufferGain (settings.inputGain) }, Drive (settings),
                                          Shape<Arctangent> (settings, path.saturation, ~lanes),
                                          Output { settings.mix, BufferGain (settings.outputGain) } };
        SnapHistory history;

        // The frames of the last chunk still waiting for the low-pass.
        int waiting = 0;

        for (int start = 0; start < numSamples || waiting > 0; start += chunk)
        {
            const auto numFrames = juce::jlimit (0, chunk, numSamples - start);

            stages.input (left + start, stereo ? right + start : nullptr, frames.highPassIn, numFrames);

            const auto highPassFrames = highPassOn ? numFrames : 0;
            runRecursions<legacy, Stages<Arctangent>> (coefficients, memory, frames, highPassFrames, waiting, lanes, stages, history);

            if (waiting > 0)
                stages.output (frames.lowPassOut, left + start - chunk, stereo ? right + start - chunk : nullptr, waiting);

            if (!highPassOn)
                drivePassedThrough (frames.highPassIn, frames.driven, numFrames, stages.drive);

            shapeGroups (frames, highPassFrames - highPassFrames % framesPerGroup, numFrames, stages.shape);
            frames.lowPassReads = 1 - frames.lowPassReads;
            waiting = numFrames;
        }

        const auto lanesWritten = stereo ? 2 : 1;

        for (int lane = 0; lane < lanesWritten; ++lane)
        {
            highPass.v1[lane] = memory.v1[lane];
            highPass.v2[lane] = memory.v2[lane];
            lowPass.v1[lane] = memory.v1[2 + lane];
            lowPass.v2[lane] = memory.v2[2 + lane];
        }
    }

    // One copy of the wet path for each processor the arctangent has a copy for; every one
    // gives the same bits (see ExactArctangent.h), the recursions being plain IEEE steps in all.
    template <bool stereo, bool legacy>
    void runWetPathBaseline (const WetPath& path, float* left, float* right, int numSamples,
                             const SignalChain::Settings& settings) noexcept
    {
        runWetPathIn<stereo, legacy, BaselineArctangent> (path, left, right, numSamples, settings);
    }

#if KRELLFORM_WET_PATH_COPIES
    template <bool stereo, bool legacy>
    __attribute__ ((target ("avx2,fma"))) void runWetPathAvx2 (const WetPath& path, float* left, float* right, int numSamples,
                                                               const SignalChain::Settings& settings) noexcept
    {
        runWetPathIn<stereo, legacy, Avx2Arctangent> (path, left, right, numSamples, settings);
    }

    template <bool stereo, bool legacy>
    __attribute__ ((target ("avx512f"))) void runWetPathAvx512 (const WetPath& path, float* left, float* right, int numSamples,
                                                                const SignalChain::Settings& settings) noexcept
    {
        runWetPathIn<stereo, legacy, Avx512Arctangent> (path, left, right, numSamples, settings);
    }
#endif
}

SignalChain::SignalChain()
{
    ToneFilters::makePassThrough (highPassDesign);
    ToneFilters::makePassThrough (lowPassDesign);
}

SignalChain::VectorCopy SignalChain::widestCopyHere() noexcept
{
#if KRELLFORM_WET_PATH_COPIES
    if (VectorDispatch::baselineOnly.load())
        return VectorCopy::baseline;

    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx512f") && !VectorDispatch::avx2AtMost.load())
        return VectorCopy::avx512;

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return VectorCopy::avx2;
#endif
    return VectorCopy::baseline;
}

void SignalChain::prepare (int samplesPerBlock, int numInputChannels, int numOutputChannels)
{
    wetPathCopy = widestCopyHere();
    clearMemory (butterworthHighPass);
    clearMemory (butterworthLowPass);
    butterworthChannels = numOutputChannels;

    preparedChannels = juce::jmax (numInputChannels, numOutputChannels, 1);
    spanCapacity = juce::jmax (samplesPerBlock, 1);
}

void SignalChain::process (juce::AudioBuffer<float>& buffer, int numInputChannels, const Settings& settings) noexcept
{
    // Not prepared yet: there is no rate to design filters for, so pass the audio through.
    const auto prepared = settings.sampleRate > 0.0 && spanCapacity > 0;
    const auto numLanes = prepared ? juce::jmin (numInputChannels, 2, buffer.getNumChannels(), preparedChannels) : 0;

    // The wet path's channels are silenced where it reads them.
    for (int channel = numLanes; channel < buffer.getNumChannels(); ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), buffer.getNumSamples());

    if (!prepared)
        return;

    // Designing costs far more than a short block's samples, and the same inputs always
    // give the same floats, so it is done only when they change.
    const DesignInputs inputs { settings.sampleRate, settings.highPassFrequency, settings.lowPassFrequency, settings.filterMode };

    if (designedFor != inputs)
    {
        setCoefficients (settings);
        designedFor = inputs;
    }

    for (int start = 0; start < buffer.getNumSamples(); start += spanCapacity)
        processSpan (buffer, start, juce::jmin (spanCapacity, buffer.getNumSamples() - start), numLanes, settings);
}

// Each mode's designer; the Butterworth ones differ only in the order they design.
void SignalChain::setCoefficients (const Settings& settings) noexcept
{
    switch (settings.filterMode)
    {
        case FilterMode::legacy:
            designLegacy (settings);
            return;
        case FilterMode::butterworth6dB:
            designButterworth (settings, 1);
            return;
        case FilterMode::butterworth12dB:
            designButterworth (settings, 2);
            return;
    }
}

void SignalChain::designLegacy (const Settings& settings) noexcept
{
    if (settings.highPassFrequency > 0)
        ::setCoefficients (legacyHighPass, ToneFilters::legacyHighPass (settings.sampleRate, settings.highPassFrequency).coefficients);

    ::setCoefficients (legacyLowPass, ToneFilters::legacyLowPass (settings.sampleRate, settings.lowPassFrequency).coefficients);
}

void SignalChain::designButterworth (const Settings& settings, int order) noexcept
{
    if (settings.highPassFrequency > 0)
    {
        restartOnOrderChange (butterworthHighPass, highPassOrder, order);
        ToneFilters::designButterworthHighPass (highPassDesign, (float) settings.highPassFrequency, settings.sampleRate, order);
        ::setCoefficients (butterworthHighPass, highPassDesign.getRawCoefficients());
    }

    restartOnOrderChange (butterworthLowPass, lowPassOrder, order);
    ToneFilters::designButterworthLowPass (lowPassDesign, (float) settings.lowPassFrequency, settings.sampleRate, order);
    ::setCoefficients (butterworthLowPass, lowPassDesign.getRawCoefficients());
}

void SignalChain::processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numLanes,
                               const Settings& settings) noexcept
{
    if (numLanes > 0)
    {
        auto* left = buffer.getWritePointer (0, startSample);
        auto* right = numLanes == 2 ? buffer.getWritePointer (1, startSample) : nullptr;
        const auto legacy = settings.filterMode == FilterMode::legacy;

        if (numLanes == 2 && legacy)
            runWetPath<true, true> (left, right, numSamples, settings);
        else if (numLanes == 2)
            runWetPath<true, false> (left, right, numSamples, settings);
        else if (legacy)
            runWetPath<false, true> (left, right, numSamples, settings);
        else
            runWetPath<false, false> (left, right, numSamples, settings);

        // As the framework's block filter does at the end of every block.
        if (settings.filterMode != FilterMode::legacy)
        {
            const auto numFiltered = juce::jmin (numLanes, butterworthChannels);

            if (settings.highPassFrequency > 0)
                snapMemoryToZero (butterworthHighPass, numFiltered);

            snapMemoryToZero (butterworthLowPass, numFiltered);
        }
    }

    // The other channels have no wet path, only the output gain.
    for (int channel = numLanes; channel < buffer.getNumChannels(); ++channel)
    {
        buffer.applyGain (channel, startSample, numSamples, settings.outputGain);
        silenceNonFinite (buffer.getWritePointer (channel, startSample), numSamples);
    }
}

template <bool stereo, bool legacy>
void SignalChain::runWetPath (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    // Finding where the arctangent saturates takes a few dozen arctangents, so it is done
    // only when the symmetry changes.
    if (!(settings.symmetry == saturatedSymmetry))
    {
        saturation = ExactArctangent::saturationOf (settings.symmetry - 1.0f, settings.symmetry);
        saturatedSymmetry = settings.symmetry;
    }

    const WetPath path { legacy ? legacyHighPass : butterworthHighPass, legacy ? legacyLowPass : butterworthLowPass, saturation };

#if KRELLFORM_WET_PATH_COPIES
    if (wetPathCopy == VectorCopy::avx512)
        return runWetPathAvx512<stereo, legacy> (path, left, right, numSamples, settings);

    if (wetPathCopy == VectorCopy::avx2)
        return runWetPathAvx2<stereo, legacy> (path, left, right, numSamples, settings);
#endif

    runWetPathBaseline<stereo, legacy> (path, left, right, numSamples, settings);
}
