#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "CachedGain.h"
#include "Quality.h"
#include "SignalChain.h"
#include "SwitchedChain.h"

#include <atomic>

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

    // Not a host parameter: it is kept in the state, and hosts hear of it as a change of
    // latency. Any thread but the audio thread; the next block fades to it.
    void setQuality (Quality quality);
    Quality getQuality() const noexcept;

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
    SignalChain::Settings takeBlockSettings();

    SwitchedChain chain;
    std::atomic<Quality> quality { Quality::legacy };
    CachedGain inputGain, outputGain, hardClipGain, softClipGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrellformAudioProcessor)
};
