#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace ToneFilters
{
    // The legacy pair's Q, sqrt (2^6) / (2^6 - 1): much gentler than Butterworth's 1/sqrt 2.
    double legacyQ() noexcept;

    // The designs only hold below half the sample rate, but the frequency parameters
    // reach 20 kHz at any rate; 0.49 keeps every design finite and stable in float.
    constexpr double maximumFrequencyRatio = 0.49;
    double limitFrequency (double frequency, double sampleRate) noexcept;

    // Mode 0: one coefficient set per filter of the pair, for both channels.
    juce::IIRCoefficients legacyHighPass (double sampleRate, int tone) noexcept;
    juce::IIRCoefficients legacyLowPass (double sampleRate, int tonePost) noexcept;

    // Modes 1 and 2: the Butterworth section of the given order (1 or 2), written into
    // the coefficients in place. A first-order section is kept in second-order form with
    // b2 = a2 = 0, which adds exactly nothing per sample, so every design has the same
    // coefficient count and the framework's filters never reallocate their memory.
    void designButterworthHighPass (juce::dsp::IIR::Coefficients<float>& coefficients, float frequency,
                                    double sampleRate, int order) noexcept;
    void designButterworthLowPass (juce::dsp::IIR::Coefficients<float>& coefficients, float frequency,
                                   double sampleRate, int order) noexcept;

    // A pass-through section in second-order form; assigning it first also sizes the
    // coefficients' storage, so designs on the audio thread never allocate.
    void makePassThrough (juce::dsp::IIR::Coefficients<float>& coefficients) noexcept;
}
