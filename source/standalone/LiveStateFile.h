#pragma once

#include <juce_core/juce_core.h>

// A sound saved from the window, or given with --state: the processor's state block
// bare, which krellform-render --state and every plug-in format read. Reading also takes
// the states hosts save through the plug-ins.

// The processor's block in the file, or the failure naming the file and the reason.
juce::Result readLiveState (const juce::File& file, juce::MemoryBlock& block);
