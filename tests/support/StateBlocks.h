#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Saved-state blocks written out by hand, for tests that hand them to a processor.
namespace StateBlocks
{
    // The envelope around text: "VC2!", the text's length in bytes, the text, one zero byte.
    inline juce::MemoryBlock of (const juce::String& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // A block of the usual document whose "settings" carries exactly these attributes.
    inline juce::MemoryBlock withSettings (const juce::String& attributes)
    {
        return of ("<root><version>1.3</version><settings " + attributes + "/></root>");
    }

    inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
}
