#include "AudioFileLayout.h"

#include <limits>

namespace
{
    constexpr int extensibleFormatTag = 0xfffe;

    juce::String idAt (juce::InputStream& stream)
    {
        char id[4] {};
        return stream.read (id, 4) == 4 ? juce::String (id, 4) : juce::String();
    }

    void readWavFormat (juce::InputStream& stream, AudioFileLayout& layout)
    {
        layout.formatTag = stream.readShort() & 0xffff;
        layout.numChannels = stream.readShort();
        layout.sampleRate = stream.readInt();
        stream.skipNextBytes (6);
        layout.bitsPerSample = stream.readShort();

        // The extensible form names its sample format by the first two bytes of a GUID.
        if (layout.formatTag == extensibleFormatTag)
        {
            stream.skipNextBytes (8);
            layout.formatTag = stream.readShort() & 0xffff;
        }
    }

    AudioFileLayout readWav (juce::InputStream& stream)
    {
        AudioFileLayout layout;

        for (auto position = juce::int64 { 12 }; position + 8 <= stream.getTotalLength();)
        {
            stream.setPosition (position);
            const auto id = idAt (stream);
            const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (stream.readInt()));

            if (id == "fmt ")
                readWavFormat (stream, layout);

            if (id == "data")
            {
                // An RF64 file keeps the real size in its "ds64" chunk and all ones here.
                layout.sampleDataOffset = position + 8;
                layout.claimedDataBytes = size == 0xffffffff ? std::numeric_limits<juce::int64>::max() : size;
                break;
            }

            position += 8 + size + (size & 1);
        }

        return layout;
    }

    AudioFileLayout readAiff (juce::InputStream& stream)
    {
        AudioFileLayout layout;

        for (auto position = juce::int64 { 12 }; position + 8 <= stream.getTotalLength();)
        {
            stream.setPosition (position);
            const auto id = idAt (stream);
            const auto size = static_cast<juce::int64> (static_cast<juce::uint32> (stream.readIntBigEndian()));

            if (id == "SSND")
            {
                layout.sampleDataOffset = position + 16 + static_cast<juce::uint32> (stream.readIntBigEndian());
                break;
            }

            position += 8 + size + (size & 1);
        }

        return layout;
    }
}

AudioFileLayout readAudioFileLayout (juce::InputStream& stream)
{
    stream.setPosition (0);
    const auto container = idAt (stream);
    stream.skipNextBytes (4);
    const auto kind = idAt (stream);

    AudioFileLayout layout;

    if ((container == "RIFF" || container == "RF64" || container == "BW64") && kind == "WAVE")
        layout = readWav (stream);
    else if (container == "FORM" && (kind == "AIFF" || kind == "AIFC"))
        layout = readAiff (stream);

    if (layout.sampleDataOffset >= 0)
        layout.bytesAfterSampleDataOffset = std::max<juce::int64> (0, stream.getTotalLength() - layout.sampleDataOffset);

    if (layout.claimedDataBytes == std::numeric_limits<juce::int64>::max())
        layout.claimedDataBytes = layout.bytesAfterSampleDataOffset;

    stream.setPosition (0);
    return layout;
}
