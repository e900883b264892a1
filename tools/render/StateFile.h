#pragma once

#include "StagedFile.h"

#include <juce_core/juce_core.h>

// A saved state as a file: the hosted plug-in's state as its format layer hands it
// over, nothing around it. Both throw RenderError naming the file (HostingError when
// what the file holds is no state).

// The processor's block from a state saved through any format (see SavedState.h).
juce::MemoryBlock readStateFile (const juce::File& file);
void writeStateFile (StagedFile& file, const juce::MemoryBlock& state);
