#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// How the user likes the editor, the same for every format and the application, kept in a
// small file of the user's own and never in the plug-in's state: a saved project sounds and
// reads the same whoever opens it.
struct EditorPreferences
{
    // Empty until the user picks a zoom; until then the editor follows the screen.
    std::optional<int> zoom;
};

// Where the application keeps its settings: under XDG_CONFIG_HOME (or ~/.config) on Linux,
// in the roaming application data on Windows.
juce::File userSettingsFolder();

juce::File defaultPreferencesFile();

// What cannot be read (no file, a damaged one, one that is not a regular file, values out
// of range) reads as no preference at all: the editor opens either way.
EditorPreferences readPreferences (const juce::File& file);

juce::Result writePreferences (const juce::File& file, const EditorPreferences& preferences);
