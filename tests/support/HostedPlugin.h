#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a built plug-in file the way a host does, through the framework's hosting
// classes. Needs a message manager (juce::ScopedJuceInitialiser_GUI) on this thread.
namespace HostedPlugin
{
    // Fails the calling test (and returns null) when the file does not load.
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& path, double sampleRate = 44100.0, int blockSize = 512);

    // The built deliverables, as this build tree made them.
    juce::String builtVst3();
    juce::String builtVst2();
}
