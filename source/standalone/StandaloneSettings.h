#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

// What the application keeps between runs, in one XML file: the audio device set-up,
// the input switches, the window's place, and the processor's state block exactly as
// the plug-ins save it.
struct StandaloneSettings
{
    std::unique_ptr<juce::XmlElement> audioDevice;
    bool inputMuted = true;
    bool monoInput = false;
    std::optional<juce::Point<int>> windowPosition;
    juce::MemoryBlock processorState;
    juce::File stateFolder;
    // The file as read, so that what a newer version wrote there survives a save.
    std::unique_ptr<juce::XmlElement> asRead;
};

struct LoadedSettings
{
    StandaloneSettings settings;
    // Empty, or what was wrong with the file and what became of it.
    juce::String problem;
};

// The user's own: under XDG_CONFIG_HOME (or ~/.config) on Linux, in the roaming
// application data on Windows.
juce::File defaultSettingsFile();

// A missing file gives the defaults silently. A damaged one gives the defaults and the
// problem, and is moved aside (the file a link points to, where it is one) so that the
// next save does not destroy it.
LoadedSettings readSettings (const juce::File& file);

juce::Result writeSettings (const juce::File& file, const StandaloneSettings& settings);
