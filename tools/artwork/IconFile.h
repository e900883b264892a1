#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A Windows .ico holding each image: uncompressed 32-bit bitmaps, which every version of
// Windows reads, and PNG for 256 pixels, as Windows expects at that size.
juce::MemoryBlock windowsIconFile (const std::vector<juce::Image>& images);
