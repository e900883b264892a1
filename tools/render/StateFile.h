#pragma once

#include <juce_core/juce_core.h>

// A saved state block as a file: the plug-in's own bytes, nothing around them.
// Both throw RenderError naming the file.
juce::MemoryBlock readStateFile (const juce::File& file);
void writeStateFile (const juce::File& file, const juce::MemoryBlock& state);
