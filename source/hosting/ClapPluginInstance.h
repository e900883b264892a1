#pragma once

#include "ClapPlugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A CLAP plug-in seen through the framework's plug-in instance, which cannot host CLAP
// itself: the render tool and the tests then treat it as any other format. Its parameters
// are normalised over their CLAP ranges and reach the plug-in as soon as they are set;
// the state is the plug-in's own CLAP state. All calls come from one thread, which is
// then both the main and the audio thread.
class ClapPluginInstance final : public juce::AudioPluginInstance
{
public:
    // Throws HostingError naming the file when it holds no CLAP plug-in that loads.
    ClapPluginInstance (const juce::File& moduleFile, double sampleRate, int maximumBlockSize);
    ~ClapPluginInstance() override;

    ClapPlugin& getClapPlugin() noexcept
    {
        return *plugin;
    }

    void fillInPluginDescription (juce::PluginDescription& description) const override;
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioPluginInstance::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    double getTailLengthSeconds() const override
    {
        return 0.0;
    }
    bool acceptsMidi() const override
    {
        return false;
    }
    bool producesMidi() const override
    {
        return false;
    }
    juce::AudioProcessorEditor* createEditor() override
    {
        return nullptr;
    }
    bool hasEditor() const override
    {
        return false;
    }
    int getNumPrograms() override
    {
        return 1;
    }
    int getCurrentProgram() override
    {
        return 0;
    }
    void setCurrentProgram (int) override
    {
    }
    const juce::String getProgramName (int) override
    {
        return {};
    }
    void changeProgramName (int, const juce::String&) override
    {
    }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    class ClapParameter;

    static BusesProperties busesOf (const ClapPlugin& loaded);

    ClapPluginInstance (std::unique_ptr<ClapPlugin> loaded, double sampleRate, int maximumBlockSize);

    // Sends one parameter's value in its own units, and keeps the normalised form the
    // framework's side shows.
    void sendParameterValue (ClapParameter& parameter, double plainValue);
    // After a state is loaded: the values the plug-in now holds.
    void readParameterValues();
    // What the plug-in asked of the host on the main thread (see ClapPlugin::runMainThreadWork).
    void answerRequests();
    void reportLatency();

    std::unique_ptr<ClapPlugin> plugin;
    juce::Array<ClapParameter*> clapParameters;
    // The plug-in writes its outputs here, since it may not work in place.
    juce::AudioBuffer<float> outputs;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPluginInstance)
};
