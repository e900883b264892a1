#pragma once

#include "KrellformAudioProcessor.h"

// The framework's filters as the first chain used them. Modes 1 and 2: one shared
// coefficient set, one mono filter per channel.
using ButterworthFilter = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>,
                                                         juce::dsp::IIR::Coefficients<float>>;

// Gives the filter one mono filter per channel with cleared memory, all sized for
// second-order sections.
void prepareButterworth (ButterworthFilter& filter, const juce::dsp::ProcessSpec& spec);

// Filter mode 0; it only needs to tell when a non-finite input has poisoned its memory.
class LegacyFilter : public juce::IIRFilter
{
public:
    bool hasFiniteMemory() const noexcept { return std::isfinite (v1) && std::isfinite (v2); }
};

// The signal chain as the processor first computed it: one channel at a time, sample by
// sample, the library arctangent, the framework's filters. The fast chain must give the
// same bits; tests and the benchmark run both on the same settings.
class ReferenceChain
{
public:
    // As the processor's prepareToPlay, for the processor's channel counts.
    void prepare (const KrellformAudioProcessor& settingsFrom, double sampleRate, int samplesPerBlock);

    // As the processor's processBlock, with the parameters the processor holds now.
    void process (const KrellformAudioProcessor& settingsFrom, juce::AudioBuffer<float>& buffer);

private:
    struct BlockSettings
    {
        double sampleRate;
        float mix, inputGain, outputGain, drive, drive2;
        int tone, tonePost;
        float symmetry;
        int filterMode;
    };

    static BlockSettings takeBlockSettings (const KrellformAudioProcessor& settingsFrom, double sampleRate);
    void processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numInputChannels,
                      const BlockSettings& settings);
    void applyWaveshaping (float* samples, int numSamples, int channel, const BlockSettings& settings);

    double preparedRate = 0.0;
    ButterworthFilter butterworthHighPass;
    ButterworthFilter butterworthLowPass;
    LegacyFilter legacyHighPass[2];
    LegacyFilter legacyLowPass[2];
    juce::AudioBuffer<float> wetBuffer;
    int highPassOrder = 0;
    int lowPassOrder = 0;
};
