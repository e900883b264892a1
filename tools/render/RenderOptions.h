#pragma once

#include "OutputFormat.h"
#include "Quality.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

struct ParameterSetting
{
    juce::String id;
    juce::String value;
};

// What one run of the tool was asked to do.
struct RenderOptions
{
    std::optional<juce::File> pluginFile;
    std::optional<juce::File> inputFile;
    juce::File outputFile;
    OutputFormat format = OutputFormat::pcm24;
    bool dither = false;
    std::vector<ParameterSetting> settings;
    std::optional<juce::File> stateFile;
    std::optional<juce::File> saveStateFile;
    std::optional<juce::File> plotFile;
    std::optional<Quality> quality;
    int blockSize = 512;
    bool showInfo = false;
    bool showHelp = false;
    bool showVersion = false;
};

// Throws RenderError for anything it cannot make sense of; paths mean what the system
// makes of them (see fileFromCommandLine).
RenderOptions parseRenderOptions (const juce::StringArray& arguments);

extern const char* const renderUsage;
