#include "XmlStateBlock.h"

namespace XmlStateBlock
{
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
