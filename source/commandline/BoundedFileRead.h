#pragma once

#include <juce_core/juce_core.h>

// Far more than any state of the plug-in, through any host's envelope (a few kilobytes),
// and far less than any machine's memory.
constexpr juce::int64 largestStateFileBytes = 16 * 1024 * 1024;

// Reads a regular file whole, if it holds at most limit bytes. A folder, a FIFO, a device
// or a socket is refused before anything waits on it, as is a larger file before it is
// read (and one that grows past the limit while it is). The failure names the file as
// "the " + what (e.g. "state file") and the reason.
juce::Result readBoundedFile (const juce::File& file, const juce::String& what, juce::int64 limit,
                              juce::MemoryBlock& bytes);
