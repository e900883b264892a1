/*
 * Converts between an XML document and its binary envelope, checking the text's encoding before
 * the framework gets to parse it.
 */
#include "XmlStateBlock.h"

#include "StateBlockLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace XmlStateBlock
{
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
    {
        constexpr auto headerSize = (int) StateBlockLayout::headerSize;

        // A block no longer than the header has no text to check and goes straight to the
        // framework's reader.
        if (sizeInBytes > headerSize)
        {
            // The same text getXmlFromBinary decodes. A length of 0 or less is refused
            // there, and must not reach the check, which counts it down.
            const auto lengthField = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + StateBlockLayout::lengthOffset);
            // The smaller bound keeps the check inside the block: a field of 500 over 100 bytes of
            // text checks 100.
            const auto textLength = juce::jmin (sizeInBytes - headerSize, lengthField);
            const auto* text = static_cast<const char*> (data) + headerSize;

            if (textLength > 0 && !juce::CharPointer_UTF8::isValidString (text, textLength))
                return {};
        }

        return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    }

    void write (const juce::XmlElement& document, juce::MemoryBlock& dest)
    {
        const auto text = document.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const auto block = StateBlockLayout::around (text.toStdString());
        dest.replaceAll (block.data(), block.size());
    }
}
