#pragma once

#include "HostingOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

// One instance of a plug-in module, loaded through the framework's hosting classes as
// a DAW loads it: a VST3 bundle, a VST2 library, an LV2 bundle or a CLAP module (the
// last through the library's own CLAP host).
class HostedPlugin
{
public:
    // Throws HostingError naming the file when it holds no plug-in that loads.
    HostedPlugin (const juce::File& pluginFile, double sampleRate, int blockSize, HostingOptions options = {});
    ~HostedPlugin();

    const juce::PluginDescription& getDescription() const noexcept
    {
        return description;
    }
    juce::AudioPluginInstance& getInstance() noexcept
    {
        return *instance;
    }

    // Throws HostingError if the plug-in does not process this many channels.
    void prepare (int numChannels, double sampleRate, int blockSize);

    // One block of the prepared channel count, at most the prepared block size, in place.
    void process (juce::AudioBuffer<float>& block);
    void release();

    // The plug-in's own block, put into the state envelope of the hosted format. Needs
    // prepare() first. Throws HostingError if the plug-in's own state is of no known form.
    void loadProcessorBlock (const juce::MemoryBlock& processorBlock);
    juce::MemoryBlock saveState();

private:
    // An LV2 host and plug-in tell each other of parameter changes only inside a
    // processed block: one without audio delivers the host's pending changes before a
    // state is loaded (or they would undo it), and the state's values to the host after.
    void exchangeParameterMessages();

    // The plug-in's stereo ports fed one channel twice, for a mono file through a format
    // whose ports are fixed (LV2); empty otherwise.
    juce::AudioBuffer<float> monoOnStereo;
    juce::MidiBuffer noMidi;

    // Where an LV2 bundle is shown to the LV2 host alone, with the host's own scratch
    // files: made for an LV2 bundle only, and removed with all it holds when the plug-in
    // goes, or fails to load.
    class ScratchFolder
    {
    public:
        explicit ScratchFolder (const HostingOptions& hostingOptions);
        ~ScratchFolder();

        juce::File make();

    private:
        const HostingOptions& options;
        juce::TemporaryFile name;
        bool made = false;

        JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
    };

    HostingOptions options;
    ScratchFolder lv2Folder { options };
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostedPlugin)
};
