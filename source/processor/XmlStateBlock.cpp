#include "XmlStateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace XmlStateBlock
{
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
    {
        constexpr int headerSize = 8;

        if (sizeInBytes > headerSize)
        {
            // The same text getXmlFromBinary decodes; a length of 0 or less checks nothing
            // and is refused there.
            const auto lengthField = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
            const auto* text = static_cast<const char*> (data) + headerSize;

            if (! juce::CharPointer_UTF8::isValidString (text, juce::jmin (sizeInBytes - headerSize, lengthField)))
                return {};
        }

        return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    }

    void write (const juce::XmlElement& document, juce::MemoryBlock& dest)
    {
        constexpr int magic = 0x21324356;

        const auto text = document.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        const auto textLength = text.getNumBytesAsUTF8();

        dest.reset();
        juce::MemoryOutputStream out (dest, false);
        out.writeInt (magic);
        out.writeInt ((int) textLength);
        out.write (text.toRawUTF8(), textLength);
        out.writeByte (0);
    }
}
