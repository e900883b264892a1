#include "SignalChain.h"

#include "ExactArctangent.h"
#include "ToneFilters.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    using Lanes = SignalChain::Lanes;
    using LaneBits = std::int32_t __attribute__ ((vector_size (8)));

    // The element-wise loops in four-lane vectors, the last few samples in one-lane ones,
    // so every sample sees the same arithmetic; the compiler would leave them scalar.
    using Four = float __attribute__ ((vector_size (16)));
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

    Lanes select (LaneBits mask, Lanes whereSet, Lanes otherwise) noexcept
    {
        return (Lanes) ((mask & (LaneBits) whereSet) | (~mask & (LaneBits) otherwise));
    }

    // As jlimit: the lower bound tested first, NaN passed through.
    Lanes limit (float lower, float upper, Lanes x) noexcept
    {
        const Lanes lowerLanes { lower, lower }, upperLanes { upper, upper };
        return select (x < lowerLanes, lowerLanes, select (upperLanes < x, upperLanes, x));
    }

    // The legacy filter rounds every output sample below 1e-8 (and NaN) to zero, as the
    // framework's filter does on x86; cmake/SameFloats.cmake makes the framework do it on
    // every processor, so this does too.
    Lanes snapToZero (Lanes x) noexcept
    {
        const Lanes threshold { 1.0e-8f, 1.0e-8f };
        return (Lanes) ((LaneBits) x & ((x < -threshold) | (x > threshold)));
    }

    // One transposed direct form II step, in the framework filters' order of operations.
    // An output that is not finite (an overflow from absurdly large input) is silence,
    // and the memory starts again from zero, so it never poisons later samples. Inlined,
    // so the recursion stays in registers.
    template <bool snapOutput>
    __attribute__ ((always_inline)) inline Lanes filterStep (SignalChain::Biquad& f, Lanes in) noexcept
    {
        auto out = in * f.b0 + f.v1;
        const Lanes largest { std::numeric_limits<float>::max(), std::numeric_limits<float>::max() };
        const auto finite = magnitudeOf (out) <= largest;

        if constexpr (snapOutput)
            out = snapToZero (out);

        f.v1 = (Lanes) ((LaneBits) (in * f.b1 - out * f.a1 + f.v2) & finite);
        f.v2 = (Lanes) ((LaneBits) (in * f.b2 - out * f.a2) & finite);
        return (Lanes) ((LaneBits) out & finite);
    }

    void clearMemory (SignalChain::Biquad& filter) noexcept
    {
        filter.v1 = Lanes {};
        filter.v2 = Lanes {};
    }

    void setCoefficients (SignalChain::Biquad& filter, const float* c) noexcept
    {
        filter.b0 = c[0];
        filter.b1 = c[1];
        filter.b2 = c[2];
        filter.a1 = c[3];
        filter.a2 = c[4];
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
    const auto numChannels = juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels());
    const auto numLanes = juce::jmin (numInputChannels, 2, numChannels);

    // Input gain, on the wet copy only.
    for (int channel = 0; channel < numChannels; ++channel)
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
// low-pass, as three stages over the span: the recursions frame by frame with both
// channels in two lanes, the arctangent between them over each channel's samples at
// once in the widest vectors there are. Each sample sees the same arithmetic in the same
// order as in one loop; only independent samples are reordered.
template <bool stereo, bool legacy>
void SignalChain::runWetPath (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    auto& highPass = legacy ? legacyHighPass : butterworthHighPass;
    auto& lowPass = legacy ? legacyLowPass : butterworthLowPass;

    const auto highPassOn = settings.highPassFrequency > 0;
    const auto hardClipOn = settings.hardClipGain > 1.0f;
    const auto softClipOn = settings.softClipGain > 1.0f;

    // Coefficients and memories live in registers for the span; a mono span leaves lane 1
    // of the memories as it was.
    auto hp = highPass, lp = lowPass;

    for (int i = 0; i < numSamples; ++i)
    {
        Lanes x { left[i], stereo ? right[i] : 0.0f };

        if (highPassOn)
            x = filterStep<legacy> (hp, x);

        if (hardClipOn)
            x = limit (-1.0f, 1.0f, x * settings.hardClipGain);

        if (softClipOn)
            x = x * settings.softClipGain;

        left[i] = x[0];

        if constexpr (stereo)
            right[i] = x[1];
    }

    if (softClipOn)
    {
        ExactArctangent::ofSpan (left, numSamples);

        if constexpr (stereo)
            ExactArctangent::ofSpan (right, numSamples);
    }

    // The window and the scaler ride along the low-pass recursion, which leaves the
    // processor time to spare for them.
    const auto symmetry = settings.symmetry;
    const Lanes zero {}, negativeScale { 1.0f - symmetry, 1.0f - symmetry }, positiveScale { symmetry, symmetry };

    for (int i = 0; i < numSamples; ++i)
    {
        Lanes x { left[i], stereo ? right[i] : 0.0f };

        if (softClipOn)
            x = limit (symmetry - 1.0f, symmetry, x);

        x = select (x < zero, x * negativeScale, x * positiveScale);
        x = filterStep<legacy> (lp, x);
        left[i] = x[0];

        if constexpr (stereo)
            right[i] = x[1];
    }

    const auto lanesWritten = stereo ? 2 : 1;

    for (int lane = 0; lane < lanesWritten; ++lane)
    {
        highPass.v1[lane] = hp.v1[lane];
        highPass.v2[lane] = hp.v2[lane];
        lowPass.v1[lane] = lp.v1[lane];
        lowPass.v2[lane] = lp.v2[lane];
    }
}
