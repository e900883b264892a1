#include "SignalChain.h"

#include "BiquadLanes.h"
#include "ExactArctangent.h"
#include "ToneFilters.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using Lanes = SignalChain::Lanes;
    using BiquadLanes::Four;
    using BiquadLanes::FourBits;

    // The element-wise loops in four-lane vectors, the last few samples in one-lane ones,
    // so every sample sees the same arithmetic; the compiler would leave them scalar.
    using One = float __attribute__ ((vector_size (4)));

    template <typename Body>
    void forEachVector (int numSamples, Body&& body) noexcept
    {
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            body (Four {}, i);

        for (; i < numSamples; ++i)
            body (One {}, i);
    }

    template <typename Vector>
    Vector load (const float* samples) noexcept
    {
        Vector x;
        std::memcpy (&x, samples, sizeof (x));
        return x;
    }

    template <typename Vector>
    void store (float* samples, Vector x) noexcept
    {
        std::memcpy (samples, &x, sizeof (x));
    }

    template <typename Vector>
    Vector magnitudeOf (Vector x) noexcept
    {
        using Mask = decltype (x < x);
        return (Vector) ((Mask) x & (Mask {} + 0x7fffffff));
    }

    // Wet into dry: dry + (wet - dry) * mix.
    void mixInto (float* dry, const float* wet, int numSamples, float mix) noexcept
    {
        forEachVector (numSamples, [=] (auto vectorType, int i) {
            using Vector = decltype (vectorType);
            const auto d = load<Vector> (dry + i);
            store (dry + i, d + (load<Vector> (wet + i) - d) * mix);
        });
    }

    template <typename Vector>
    Vector select (decltype (Vector {} < Vector {}) mask, Vector whereSet, Vector otherwise) noexcept
    {
        using Mask = decltype (mask);
        return (Vector) ((mask & (Mask) whereSet) | (~mask & (Mask) otherwise));
    }

    // As jlimit: the lower bound tested first, NaN passed through. Written as the two
    // comparisons, which compilers turn into a minimum and a maximum where the processor's
    // give exactly these results.
    template <typename Vector>
    Vector limit (float lower, float upper, Vector x) noexcept
    {
        const auto lowerLanes = Vector {} + lower, upperLanes = Vector {} + upper;
        const auto belowUpper = upperLanes < x ? upperLanes : x;
        return lowerLanes > belowUpper ? lowerLanes : belowUpper;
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
    void silenceNonFinite (float* samples, int numSamples) noexcept
    {
        forEachVector (numSamples, [samples] (auto vectorType, int i) {
            using Vector = decltype (vectorType);
            const auto x = load<Vector> (samples + i);
            const auto largest = Vector {} + std::numeric_limits<float>::max();
            using Mask = decltype (x < x);
            store (samples + i, (Vector) ((Mask) x & (magnitudeOf (x) <= largest)));
        });
    }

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

    // One chunk's frames on their way through the recursions, both channels interleaved;
    // on whole cache lines, so that no vector load or store straddles two.
    struct alignas (64) ChunkFrames
    {
        float highPassIn[2 * chunk], highPassOut[2 * chunk], lowPassIn[2 * chunk], lowPassOut[2 * chunk];
    };

    const FourBits highPassLanes { -1, -1, 0, 0 };

    // The hard clip and the gain before the arctangent. The settings are copied, so that
    // no store to a sample can be taken for a change of them.
    struct Drive
    {
        explicit Drive (const SignalChain::Settings& settings) noexcept
            : hardClipOn (settings.hardClipGain > 1.0f),
              softClipOn (settings.softClipGain > 1.0f),
              hardClipGain (settings.hardClipGain),
              softClipGain (settings.softClipGain)
        {
        }

        template <typename Vector>
        Vector operator() (Vector x) const noexcept
        {
            if (hardClipOn)
                x = limit (-1.0f, 1.0f, x * hardClipGain);

            if (softClipOn)
                x = x * softClipGain;

            return x;
        }

        bool hardClipOn, softClipOn;
        float hardClipGain, softClipGain;
    };

    // Whether the last chunk's legacy steps had an output to round: while a signal decays
    // into silence, the next chunk runs snapped at once rather than twice.
    struct SnapHistory
    {
        bool snappedLastChunk = false;
    };

    template <BiquadLanes::TinyOutputs tiny, bool checkFinite>
    BiquadLanes::Witness runFrames (const BiquadLanes::Coefficients& c, BiquadLanes::Memory& memory, ChunkFrames& frames,
                                    int first, int numFrames, const Drive& drive) noexcept
    {
        return BiquadLanes::runFrames<tiny, checkFinite> (c, memory, frames.highPassIn + 2 * first, frames.lowPassIn + 2 * first,
                                                          frames.highPassOut + 2 * first, frames.lowPassOut + 2 * first,
                                                          numFrames, drive);
    }

    bool anyLane (FourBits lanes) noexcept
    {
        return (lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0;
    }

    // numFrames steps from frame first of the chunk for the lanes in active, the drive
    // applied to the high-pass outputs; the others' memories stay as they were. The steps
    // run in their cheapest form that can give the right bits, and again from the same
    // memories in the exact form only when an output showed that they did not: the legacy
    // rounding when an output was due for it, the finite check when one was not finite.
    // The same bits, with the exact forms' cost only on the rare chunk that needs them.
    template <bool legacy>
    void runLanes (const BiquadLanes::Coefficients& c, BiquadLanes::Memory& memory, ChunkFrames& frames, int first,
                   int numFrames, FourBits active, const Drive& drive, SnapHistory& history) noexcept
    {
        using BiquadLanes::TinyOutputs;

        if (numFrames <= 0)
            return;

        const auto before = memory;
        constexpr auto exact = legacy ? TinyOutputs::snapped : TinyOutputs::kept;
        BiquadLanes::Witness witness;

        if (legacy && history.snappedLastChunk)
        {
            witness = runFrames<exact, false> (c, memory, frames, first, numFrames, drive);
            history.snappedLastChunk = anyLane (BiquadLanes::snapWasDue (witness) & active);
        }
        else
        {
            witness = runFrames < legacy ? TinyOutputs::watched : TinyOutputs::kept, false > (c, memory, frames, first, numFrames, drive);

            if (legacy && anyLane (BiquadLanes::snapWasDue (witness) & active))
            {
                memory = before;
                witness = runFrames<exact, false> (c, memory, frames, first, numFrames, drive);
                history.snappedLastChunk = true;
            }
        }

        if (anyLane ((witness.nonFinite != witness.nonFinite) & active))
        {
            memory = before;
            runFrames<exact, true> (c, memory, frames, first, numFrames, drive);
        }

        BiquadLanes::keepInactiveLanes (memory, before, active);
    }

    // The high-pass over this chunk's frames and the low-pass over the last chunk's; at the
    // ends of a span one of the two has fewer frames or none.
    template <bool legacy>
    void runRecursions (const BiquadLanes::Coefficients& c, BiquadLanes::Memory& memory, ChunkFrames& frames,
                        int highPassFrames, int lowPassFrames, FourBits lanes, const Drive& drive, SnapHistory& history) noexcept
    {
        const auto both = juce::jmin (highPassFrames, lowPassFrames);
        runLanes<legacy> (c, memory, frames, 0, both, lanes, drive, history);
        runLanes<legacy> (c, memory, frames, both, highPassFrames - both, lanes & highPassLanes, drive, history);
        runLanes<legacy> (c, memory, frames, both, lowPassFrames - both, lanes & ~highPassLanes, drive, history);
    }

    // Without the high-pass, the drive on the chunk's input instead.
    void drivePassedThrough (const float* in, float* driven, int numFrames, const Drive& drive) noexcept
    {
        forEachVector (2 * numFrames, [=, &drive] (auto vectorType, int i) {
            using Vector = decltype (vectorType);
            store (driven + i, drive (load<Vector> (in + i)));
        });
    }

    // The arctangent over the chunk's frames in place; a mono chunk's right values are
    // unused, so only the left ones are computed.
    template <bool stereo>
    void saturate (float* frames, int numFrames) noexcept
    {
        if constexpr (stereo)
        {
            ExactArctangent::ofSpan (frames, 2 * numFrames);
        }
        else
        {
            float left[chunk];

            for (int i = 0; i < numFrames; ++i)
                left[i] = frames[2 * i];

            ExactArctangent::ofSpan (left, numFrames);

            for (int i = 0; i < numFrames; ++i)
                frames[2 * i] = left[i];
        }
    }

    // The arctangent soft clip in the symmetry window and the asymmetric scaler, from the
    // driven frames of a chunk (in place) to the low-pass's input.
    template <bool stereo>
    void shape (float* driven, float* shaped, int numFrames, bool softClipOn, float symmetry) noexcept
    {
        if (softClipOn)
            saturate<stereo> (driven, numFrames);

        const auto negativeScale = 1.0f - symmetry;

        forEachVector (2 * numFrames, [=] (auto vectorType, int i) {
            using Vector = decltype (vectorType);
            auto x = load<Vector> (driven + i);

            if (softClipOn)
                x = limit (symmetry - 1.0f, symmetry, x);

            store (shaped + i, select (x < Vector {}, x * negativeScale, x * symmetry));
        });
    }
}

SignalChain::SignalChain()
{
    ToneFilters::makePassThrough (highPassDesign);
    ToneFilters::makePassThrough (lowPassDesign);
}

void SignalChain::prepare (int samplesPerBlock, int numInputChannels, int numOutputChannels)
{
    clearMemory (butterworthHighPass);
    clearMemory (butterworthLowPass);
    butterworthChannels = numOutputChannels;

    wetBuffer.setSize (juce::jmax (numInputChannels, numOutputChannels, 1), juce::jmax (samplesPerBlock, 1));
}

void SignalChain::process (juce::AudioBuffer<float>& buffer, int numInputChannels, const Settings& settings) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), buffer.getNumSamples());

    const auto capacity = wetBuffer.getNumSamples();

    // Not prepared yet: there is no rate to design filters for, so pass the audio through.
    if (settings.sampleRate <= 0.0 || capacity == 0)
        return;

    // Designing costs far more than a short block's samples, and the same inputs always
    // give the same floats, so it is done only when they change.
    const DesignInputs inputs { settings.sampleRate, settings.highPassFrequency, settings.lowPassFrequency, settings.filterMode };

    if (designedFor != inputs)
    {
        setCoefficients (settings);
        designedFor = inputs;
    }

    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
        processSpan (buffer, start, juce::jmin (capacity, buffer.getNumSamples() - start), numInputChannels, settings);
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

void SignalChain::processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numInputChannels,
                               const Settings& settings) noexcept
{
    const auto numLanes = juce::jmin (numInputChannels, 2, buffer.getNumChannels(), wetBuffer.getNumChannels());

    // Input gain, on the wet copy only, of the channels the wet path runs.
    for (int channel = 0; channel < numLanes; ++channel)
    {
        wetBuffer.copyFrom (channel, 0, buffer, channel, startSample, numSamples);
        wetBuffer.applyGain (channel, 0, numSamples, settings.inputGain);

        // Only a gain above 1 can take a finite sample beyond the float range.
        if (settings.inputGain > 1.0f)
            silenceNonFinite (wetBuffer.getWritePointer (channel), numSamples);
    }

    if (numLanes > 0)
    {
        auto* left = wetBuffer.getWritePointer (0);
        auto* right = numLanes == 2 ? wetBuffer.getWritePointer (1) : nullptr;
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

    // Mix of wet into dry, then the output gain.
    for (int channel = 0; channel < numLanes; ++channel)
    {
        auto* dry = buffer.getWritePointer (channel, startSample);
        const auto* processed = wetBuffer.getReadPointer (channel);

        mixInto (dry, processed, numSamples, settings.mix);
    }

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        buffer.applyGain (channel, startSample, numSamples, settings.outputGain);
        silenceNonFinite (buffer.getWritePointer (channel, startSample), numSamples);
    }
}

// High-pass, hard clip, arctangent soft clip in the symmetry window, asymmetric scaler and
// low-pass, chunk by chunk: the four recursions step together in one four-lane vector,
// the low-pass over the chunk the rest of the path finished last. Each sample sees the
// same arithmetic in the same order as in one loop; only independent samples are reordered.
template <bool stereo, bool legacy>
void SignalChain::runWetPath (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    auto& highPass = legacy ? legacyHighPass : butterworthHighPass;
    auto& lowPass = legacy ? legacyLowPass : butterworthLowPass;
    const auto highPassOn = settings.highPassFrequency > 0;

    // A mono span runs lane 1 from silence and leaves its memories as they were.
    const auto lanes = stereo ? FourBits { -1, -1, -1, -1 } : FourBits { -1, 0, -1, 0 };
    const auto ofLanes = [lanes] (Lanes highPassValue, Lanes lowPassValue) {
        return (Four) ((FourBits) __builtin_shufflevector (highPassValue, lowPassValue, 0, 1, 2, 3) & lanes);
    };

    const auto coefficients = BiquadLanes::pairOfPairs (highPass.coefficients, lowPass.coefficients);
    BiquadLanes::Memory memory { ofLanes (highPass.v1, lowPass.v1), ofLanes (highPass.v2, lowPass.v2) };
    ChunkFrames frames {};
    const Drive drive (settings);
    SnapHistory history;

    // The frames of the last chunk still waiting for the low-pass.
    int waiting = 0;

    for (int start = 0; start < numSamples || waiting > 0; start += chunk)
    {
        const auto numFrames = juce::jlimit (0, chunk, numSamples - start);

        if (numFrames > 0)
            BiquadLanes::interleave (left + start, stereo ? right + start : nullptr, frames.highPassIn, numFrames);

        runRecursions<legacy> (coefficients, memory, frames, highPassOn ? numFrames : 0, waiting, lanes, drive, history);

        if (waiting > 0)
            BiquadLanes::deinterleave (frames.lowPassOut, left + start - chunk, stereo ? right + start - chunk : nullptr,
                                       waiting);

        if (!highPassOn)
            drivePassedThrough (frames.highPassIn, frames.highPassOut, numFrames, drive);

        shape<stereo> (frames.highPassOut, frames.lowPassIn, numFrames, drive.softClipOn, settings.symmetry);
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
