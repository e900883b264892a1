#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// Filter modes 1 and 2: one shared coefficient set, one mono filter per channel.
using ButterworthFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                         juce::dsp::IIR::Coefficients<float>>;

// Filter mode 0. Its memory is never reset on purpose; it only needs to tell when a
// non-finite input has poisoned that memory, so the chain can recover.
class LegacyFilter : public juce::IIRFilter
{
public:
    bool hasFiniteMemory() const noexcept;
};

namespace ToneFilters
{
    // The legacy pair's Q, sqrt (2^6) / (2^6 - 1): much gentler than Butterworth's 1/sqrt 2.
    double legacyQ() noexcept;

    // The designs only hold below half the sample rate, but the frequency parameters
    // reach 20 kHz at any rate; 0.49 keeps every design finite and stable in float.
    constexpr double maximumFrequencyRatio = 0.49;
    double limitFrequency (double frequency, double sampleRate) noexcept;

    // Mode 0: one coefficient set per pair, given to both channels' filters. A tone of 0
    // leaves the high-pass coefficients as they were.
    void setLegacyCoefficients (LegacyFilter (&highPass)[2], LegacyFilter (&lowPass)[2],
                                double sampleRate, int tone, int tonePost);

    // Modes 1 and 2: the Butterworth section of the given order (1 or 2), written into
    // the filter's shared coefficients in place. The framework filter reallocates its
    // memory whenever the coefficient count changes, so a first-order section is kept
    // in second-order form with b2 = a2 = 0, which adds exactly nothing per sample.
    void designButterworthHighPass (ButterworthFilter& filter, float frequency, double sampleRate, int order) noexcept;
    void designButterworthLowPass (ButterworthFilter& filter, float frequency, double sampleRate, int order) noexcept;

    // Gives the filter one mono filter per channel with cleared memory, allocated here
    // rather than on the audio thread.
    void prepareButterworth (ButterworthFilter& filter, const juce::dsp::ProcessSpec& spec);
}
