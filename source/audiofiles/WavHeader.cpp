#include "WavHeader.h"

#include <limits>

namespace
{
    constexpr int extensibleFormatSize = 40;
    constexpr int ds64Size = 28;

    void writeChunkHeader (juce::MemoryOutputStream& out, const char* id, juce::uint32 size)
    {
        out.write (id, 4);
        out.writeInt (static_cast<int> (size));
    }

    // The sub-format GUIDs of the extensible form: PCM (1) or IEEE float (3), then the
    // fixed tail every WAV sub-format shares.
    void writeSubFormat (juce::MemoryOutputStream& out, bool floatingPoint)
    {
        static constexpr unsigned char tail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                                  0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        out.writeShort (floatingPoint ? 3 : 1);
        out.write (tail, sizeof (tail));
    }
}

bool wavCanHold (OutputFormat format, int numChannels, double sampleRate)
{
    const auto bytesPerSecond = sampleRate * numChannels * (bitsPerSample (format) / 8);
    return sampleRate >= 1.0 && bytesPerSecond <= std::numeric_limits<int>::max();
}

juce::MemoryBlock wavHeader (OutputFormat format, int numChannels, double sampleRate, juce::uint64 numFrames)
{
    const auto bits = bitsPerSample (format);
    const auto floatingPoint = format == OutputFormat::float32;
    const auto bytesPerFrame = numChannels * bits / 8;
    const auto dataBytes = static_cast<juce::uint64> (bytesPerFrame) * numFrames;

    // Header, padded samples and all, less the RIFF chunk's own id and size.
    const auto riffSize = 96 + dataBytes + (dataBytes & 1);
    const auto rf64 = riffSize > std::numeric_limits<juce::uint32>::max();

    juce::MemoryOutputStream out;
    writeChunkHeader (out, rf64 ? "RF64" : "RIFF", rf64 ? 0xffffffff : static_cast<juce::uint32> (riffSize));
    out.write ("WAVE", 4);

    if (rf64)
    {
        writeChunkHeader (out, "ds64", ds64Size);
        out.writeInt64 (static_cast<juce::int64> (riffSize));
        out.writeInt64 (static_cast<juce::int64> (dataBytes));
        // No sample count of a "fact" chunk, and no table.
        out.writeRepeatedByte (0, 12);
        writeChunkHeader (out, "fmt ", extensibleFormatSize);
        out.writeShort (static_cast<short> (0xfffe));
    }
    else
    {
        // The room the ds64 chunk and the extensible format take in an RF64 file.
        writeChunkHeader (out, "JUNK", ds64Size + 24);
        out.writeRepeatedByte (0, ds64Size + 24);
        writeChunkHeader (out, "fmt ", 16);
        out.writeShort (floatingPoint ? 3 : 1);
    }

    out.writeShort (static_cast<short> (numChannels));
    out.writeInt (static_cast<int> (sampleRate));
    out.writeInt (static_cast<int> (static_cast<double> (bytesPerFrame) * sampleRate));
    out.writeShort (static_cast<short> (bytesPerFrame));
    out.writeShort (static_cast<short> (bits));

    // Mono and stereo need no speaker mask: every player takes them as such.
    if (rf64)
    {
        out.writeShort (22);
        out.writeShort (static_cast<short> (bits));
        out.writeInt (0);
        writeSubFormat (out, floatingPoint);
    }

    writeChunkHeader (out, "data", rf64 ? 0xffffffff : static_cast<juce::uint32> (dataBytes));
    return out.getMemoryBlock();
}
