#pragma once

#include <juce_core/juce_core.h>

// The file a write to this path lands in: the end of a chain of symbolic links, so that
// a link the user made keeps pointing at the written file.
juce::File linkTarget (const juce::File& file);

// True for what exists but is neither a regular file nor a folder, after links: a FIFO,
// a device or a socket, which a rename would replace and a read may wait on forever.
bool isSpecialFile (const juce::File& file);

// Replaces the file's contents so that it is complete or untouched: the bytes go into a
// temporary file beside the real one (after following links), which is renamed over it
// once every write and the close succeeded, with the old file's permissions. The failure
// names the file and the reason.
juce::Result writeWholeFile (const juce::File& file, const juce::MemoryBlock& contents);
