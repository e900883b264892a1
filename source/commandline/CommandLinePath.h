#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The file a path given on a command line names, as the system resolves it: relative to
// the working directory, ".." after a symbolic link leading out of the folder the link
// points into, "~" only as part of a name (the shell expands it where it means home).
// Empty, with the reason in problem, when the system could not follow the path's
// folders.
std::optional<juce::File> fileFromCommandLine (const juce::String& argument, juce::String& problem);
