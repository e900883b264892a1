#pragma once

#include "Quality.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

// The plug-in keeps its settings in one block of its own ("VC2!", a length, XML text
// with a "settings" element, a zero byte). Each format layer hands it to a host in an
// envelope of its own: the VST3 host's XML with the component state in base64 (the
// block, then the format layer's private trailer), the VST2 host's bank chunk, the LV2
// host's Turtle with the block as a string. A state file is any of these or the bare
// block; what is inside counts, so a state saved through one format loads into another.

// The processor's block inside a saved state. Throws HostingError, naming the file and
// what is wrong with it, unless the state is one of the above and its block is whole.
juce::MemoryBlock processorBlockIn (const juce::MemoryBlock& saved, const juce::File& file);

// The number a saved state holds for this setting, exactly as the plug-in stores it;
// empty when the state or the setting is not there.
std::optional<double> settingIn (const juce::MemoryBlock& saved, const juce::String& id);

// The hosted plug-in's own state with its processor block replaced by this one, ready
// for setStateInformation. Throws HostingError if the host state is none of the above.
juce::MemoryBlock withProcessorBlock (const juce::MemoryBlock& hostState, const juce::MemoryBlock& processorBlock);

// The processor's block with its quality set. Throws HostingError if it is not a whole block.
juce::MemoryBlock withQuality (const juce::MemoryBlock& processorBlock, Quality quality);
