#pragma once

#include <juce_core/juce_core.h>

// The framework's binary envelope for XML: the magic "VC2!", the text length as a
// little-endian 32-bit count, the single-line UTF-8 text without an XML declaration,
// one zero byte.
namespace XmlStateBlock
{
    // AudioProcessor::getXmlFromBinary, except that text which is not valid UTF-8 gives
    // no document: the framework's parser reads past the end of such text. No save has
    // ever written it. Returns nullptr for anything that is not a block with a document.
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    // Replaces dest's content. AudioProcessor::copyXmlToBinary of this framework
    // version writes an XML declaration first, which existing blocks do not have.
    void write (const juce::XmlElement& document, juce::MemoryBlock& dest);
}
