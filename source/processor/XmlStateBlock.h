#pragma once

#include <juce_core/juce_core.h>

// The framework's binary envelope for XML: the magic "VC2!", the text length as a
// little-endian 32-bit count, the single-line UTF-8 text without an XML declaration,
// one zero byte. AudioProcessor::getXmlFromBinary reads it.
namespace XmlStateBlock
{
    // Replaces dest's content. AudioProcessor::copyXmlToBinary of this framework
    // version writes an XML declaration first, which existing blocks do not have.
    void write (const juce::XmlElement& document, juce::MemoryBlock& dest);
}
