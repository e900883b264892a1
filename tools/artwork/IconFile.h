#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The icon's image as a PNG file's bytes.
juce::MemoryBlock pngFile (const juce::Image& image);

// A Windows .ico holding each image: uncompressed 32-bit bitmaps, which every version of
// Windows reads, and PNG for 256 pixels, as Windows expects at that size.
juce::MemoryBlock windowsIconFile (const std::vector<juce::Image>& images);
