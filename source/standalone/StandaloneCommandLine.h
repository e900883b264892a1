#pragma once

#include "Quality.h"

#include <juce_core/juce_core.h>

#include <optional>

struct StandaloneCommandLine
{
    std::optional<juce::File> stateFile;
    std::optional<juce::File> settingsFile;
    std::optional<Quality> quality;
    bool showHelp = false;
    bool showVersion = false;
};

struct ParsedCommandLine
{
    StandaloneCommandLine options;
    // Empty, or what is wrong with the arguments.
    juce::String error;
};

// Paths mean what the system makes of them (see fileFromCommandLine).
ParsedCommandLine parseStandaloneCommandLine (const juce::StringArray& arguments);

extern const char* const standaloneUsage;
