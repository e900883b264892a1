#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "CachedGain.h"
#include "Quality.h"
#include "SignalChain.h"
#include "StateSettings.h"
#include "SwitchedChain.h"

#include <array>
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

    // The saved settings that are not parameters (StateSettings.h).
    StateSettings& getStateSettings() noexcept
    {
        return stateSettings;
    }

private:
    SignalChain::Settings takeBlockSettings();

    SwitchedChain chain;
    std::atomic<Quality> quality { Quality::legacy };
    // Used by the decibel rows only, each with its row's floor.
    std::array<CachedGain, numParameters> gains;
    StateSettings stateSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrellformAudioProcessor)
};
