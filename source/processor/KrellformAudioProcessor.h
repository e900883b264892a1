#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "ToneFilters.h"

class KrellformAudioProcessor : public juce::AudioProcessor
{
public:
    KrellformAudioProcessor();
    ~KrellformAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // Owned by the base through addParameter; valid for the processor's whole life.
    juce::AudioParameterFloat* mixParam = nullptr;
    juce::AudioParameterFloat* gainInParam = nullptr;
    juce::AudioParameterFloat* gainOutParam = nullptr;
    juce::AudioParameterFloat* driveParam = nullptr;
    juce::AudioParameterFloat* drive2Param = nullptr;
    juce::AudioParameterInt* toneParam = nullptr;
    juce::AudioParameterInt* tonePostParam = nullptr;
    juce::AudioParameterFloat* symmetryParam = nullptr;
    juce::AudioParameterInt* filterModeParam = nullptr;

private:
    // Every parameter read once at the start of a block; the whole block uses these.
    struct BlockSettings
    {
        double sampleRate;
        float mix;
        float inputGain;
        float outputGain;
        float drive;
        float drive2;
        int tone;
        int tonePost;
        float symmetry;
        int filterMode;
    };

    BlockSettings takeBlockSettings() const;
    void processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                      const BlockSettings& settings);
    void applyWaveshaping (float* samples, int numSamples, int channel, const BlockSettings& settings);

    ButterworthFilter butterworthHighPass;
    ButterworthFilter butterworthLowPass;
    LegacyFilter legacyHighPass[2];
    LegacyFilter legacyLowPass[2];

    // The wet copy of the host's block, sized in prepareToPlay so that the audio
    // thread never allocates; longer host blocks are processed in spans of this size.
    juce::AudioBuffer<float> wetBuffer;
    // The design order each Butterworth filter last ran with, 0 before its first block.
    int highPassOrder = 0;
    int lowPassOrder = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrellformAudioProcessor)
};
