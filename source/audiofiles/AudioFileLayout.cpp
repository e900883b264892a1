#include "AudioFileLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
    using Kind = SampleEncoding::Kind;

    constexpr juce::uint32 unknownSize = 0xffffffff;
    // More are taken for a damaged header: each channel costs a buffer of a block.
    constexpr int maxChannels = 64;
    // Far beyond any file, and still clear of overflow when added to an offset.
    constexpr juce::uint64 largestSize = juce::uint64 { 1 } << 60;

    [[noreturn]] void unreadable (const juce::String& reason)
    {
        throw AudioFileProblem (AudioFileProblem::Kind::unreadable, reason.toStdString());
    }

    juce::uint64 littleEndian (const std::uint8_t* bytes, int count)
    {
        juce::uint64 value = 0;

        for (int i = count; --i >= 0;)
            value = (value << 8) | bytes[i];

        return value;
    }

    juce::uint64 bigEndian (const std::uint8_t* bytes, int count)
    {
        juce::uint64 value = 0;

        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];

        return value;
    }

    juce::String quoted (const std::uint8_t* id)
    {
        juce::String text;

        for (int i = 0; i < 4; ++i)
            text << (id[i] >= 0x20 && id[i] < 0x7f ? static_cast<char> (id[i]) : '?');

        return "'" + text + "'";
    }

    struct Chunk
    {
        std::array<std::uint8_t, 4> id {};
        juce::uint32 size = 0;
        juce::int64 bodyStart = 0;

        bool is (const char* name) const
        {
            return std::memcmp (id.data(), name, 4) == 0;
        }

        juce::int64 end() const
        {
            return bodyStart + size + (size & 1);
        }
    };

    // The chunks of a RIFF or IFF file after its 12-byte header, to the end of the file:
    // the size in the header is left aside, as writers that stream often leave it wrong.
    class ChunkWalk
    {
    public:
        ChunkWalk (juce::InputStream& input, bool sizesAreBigEndian)
            : stream (input), bigEndianSizes (sizesAreBigEndian), fileLength (input.getTotalLength())
        {
        }

        std::optional<Chunk> next()
        {
            std::uint8_t header[8];

            if (position + 8 > fileLength || !readAt (position, header, 8))
                return std::nullopt;

            Chunk chunk;
            std::memcpy (chunk.id.data(), header, 4);
            chunk.size = static_cast<juce::uint32> (bigEndianSizes ? bigEndian (header + 4, 4)
                                                                   : littleEndian (header + 4, 4));
            chunk.bodyStart = position + 8;
            position = chunk.end();
            return chunk;
        }

        void continueAfter (juce::int64 end)
        {
            position = end;
        }

        // The first bytes of a chunk's body, which must all be in the chunk and the file.
        void readBody (const Chunk& chunk, std::uint8_t* bytes, int count, const char* what)
        {
            if (chunk.size < static_cast<juce::uint32> (count) || !readAt (chunk.bodyStart, bytes, count))
                unreadable (juce::String ("its ") + what + " chunk is cut short");
        }

        juce::int64 length() const noexcept
        {
            return fileLength;
        }

    private:
        bool readAt (juce::int64 offset, std::uint8_t* bytes, int count)
        {
            return offset + count <= fileLength && stream.setPosition (offset) && stream.read (bytes, count) == count;
        }

        juce::InputStream& stream;
        bool bigEndianSizes;
        juce::int64 fileLength;
        juce::int64 position = 12;
    };

    // The frames of the sample data that both its chunk and the file hold, never more
    // than the size fields claim.
    void countFrames (AudioFileLayout& layout, juce::uint64 bytesInChunk, juce::int64 fileLength)
    {
        const auto bytesPerFrame = static_cast<juce::uint64> (layout.bytesPerFrame());
        const auto bytesInFile = static_cast<juce::uint64> (std::max<juce::int64> (0, fileLength - layout.sampleDataOffset));
        const auto present = std::min ({ static_cast<juce::uint64> (layout.claimedFrames), bytesInChunk / bytesPerFrame,
                                         bytesInFile / bytesPerFrame });
        layout.framesPresent = static_cast<juce::int64> (present);
    }

    SampleEncoding integerSamples (int bitsPerSample, Kind kind, bool bigEndianSamples)
    {
        if (bitsPerSample <= 0)
            unreadable ("its format gives no sample size");

        if (bitsPerSample > 32)
            unreadable (juce::String (bitsPerSample) + "-bit integer samples are not supported");

        return { kind, (bitsPerSample + 7) / 8, bigEndianSamples };
    }

    //==============================================================================
    constexpr int extensibleFormatTag = 0xfffe;

    // The GUID of an extensible format chunk after its first four bytes, which hold the
    // format tag: the standard formats and the ambisonic ones.
    constexpr std::uint8_t standardGuidTail[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    constexpr std::uint8_t ambisonicGuidTail[] = { 0x21, 0x07, 0xd3, 0x11, 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

    // The block alignment fixes where each frame lies, so it must hold every channel in a
    // container of the same size, at least the sample's. A larger container keeps the
    // sample in its high bits (as an extensible format's valid bits are kept), so it is
    // read as an integer of the container's size; anything else cannot be read exactly.
    void fitToBlockAlignment (SampleEncoding& encoding, int numChannels, int blockAlign, int bitsPerSample)
    {
        const auto containerBytes = blockAlign / numChannels;

        if (blockAlign % numChannels != 0 || containerBytes < encoding.bytesPerSample)
            unreadable ("its block alignment of " + juce::String (blockAlign) + " bytes does not hold "
                        + juce::String (numChannels) + (numChannels == 1 ? " channel of " : " channels of ")
                        + juce::String (bitsPerSample) + "-bit samples");

        if (containerBytes == encoding.bytesPerSample)
            return;

        if (encoding.kind != Kind::signedInteger || containerBytes > 4)
        {
            const auto kind = encoding.kind == Kind::floatingPoint     ? "float "
                              : encoding.kind == Kind::unsignedInteger ? "unsigned "
                                                                       : "";
            unreadable ("its block alignment puts " + juce::String (bitsPerSample) + "-bit " + kind + "samples in "
                        + juce::String (containerBytes) + "-byte containers, which is not supported");
        }

        encoding.bytesPerSample = containerBytes;
    }

    void readWavFormat (ChunkWalk& chunks, const Chunk& chunk, AudioFileLayout& layout)
    {
        std::uint8_t body[40] {};
        chunks.readBody (chunk, body, 16, "format");

        auto formatTag = static_cast<int> (littleEndian (body, 2));
        layout.numChannels = static_cast<int> (littleEndian (body + 2, 2));
        const auto sampleRate = littleEndian (body + 4, 4);
        const auto blockAlign = static_cast<int> (littleEndian (body + 12, 2));
        const auto bitsPerSample = static_cast<int> (littleEndian (body + 14, 2));

        if (formatTag == extensibleFormatTag)
        {
            chunks.readBody (chunk, body, 40, "extensible format");
            const auto validBits = static_cast<int> (littleEndian (body + 18, 2));
            const auto subFormat = littleEndian (body + 24, 4);

            if (subFormat > 0xffff
                || (std::memcmp (body + 28, standardGuidTail, 12) != 0 && std::memcmp (body + 28, ambisonicGuidTail, 12) != 0))
                unreadable ("its extensible format names a sample format that is not supported");

            if (validBits > bitsPerSample)
                unreadable ("its extensible format gives " + juce::String (validBits) + " valid bits in "
                            + juce::String (bitsPerSample) + "-bit samples");

            formatTag = static_cast<int> (subFormat);
        }

        if (layout.numChannels == 0)
            unreadable ("its format chunk gives no channels");

        if (sampleRate == 0 || sampleRate > static_cast<juce::uint64> (std::numeric_limits<int>::max()))
            unreadable ("its sample rate of " + juce::String (sampleRate) + " Hz is out of range");

        layout.sampleRate = static_cast<double> (sampleRate);
        layout.statedSampleRate = layout.sampleRate;

        if (formatTag == 1)
            layout.encoding = integerSamples (bitsPerSample, bitsPerSample <= 8 ? Kind::unsignedInteger : Kind::signedInteger,
                                              false);
        else if (formatTag == 3 && (bitsPerSample == 32 || bitsPerSample == 64))
            layout.encoding = { Kind::floatingPoint, bitsPerSample / 8, false };
        else if (formatTag == 3)
            unreadable (juce::String (bitsPerSample) + "-bit float samples are not supported");
        else
            unreadable ("WAV format tag 0x" + juce::String::toHexString (formatTag).paddedLeft ('0', 4)
                        + " (a compressed encoding) is not supported");

        fitToBlockAlignment (layout.encoding, layout.numChannels, blockAlign, bitsPerSample);
    }

    AudioFileLayout readWav (juce::InputStream& stream, bool isRf64)
    {
        ChunkWalk chunks (stream, false);
        AudioFileLayout layout;
        std::optional<juce::uint64> ds64DataBytes;
        std::optional<Chunk> dataChunk;
        bool hasFormat = false;

        while (auto chunk = chunks.next())
        {
            if (chunk->is ("ds64") && isRf64 && !ds64DataBytes)
            {
                std::uint8_t body[16];
                chunks.readBody (*chunk, body, 16, "ds64");
                ds64DataBytes = littleEndian (body + 8, 8);
            }
            else if (chunk->is ("fmt ") && !hasFormat)
            {
                readWavFormat (chunks, *chunk, layout);
                hasFormat = true;
            }
            else if (chunk->is ("data") && !dataChunk)
            {
                dataChunk = chunk;

                // In an RF64 file the real size is in the ds64 chunk; in a plain WAV file
                // all ones means a writer that never came back to fill it in.
                if (chunk->size == unknownSize)
                {
                    if (!(isRf64 && ds64DataBytes))
                        break;

                    const auto dataBytes = std::min<juce::uint64> (*ds64DataBytes, largestSize);
                    chunks.continueAfter (chunk->bodyStart + static_cast<juce::int64> (dataBytes + (dataBytes & 1)));
                }
            }

            if (hasFormat && dataChunk)
                break;
        }

        if (!hasFormat)
            unreadable ("it has no format chunk");

        if (isRf64 && !ds64DataBytes)
            unreadable ("it is an RF64 file without its ds64 chunk");

        if (!dataChunk)
            return layout;

        juce::uint64 dataBytes = dataChunk->size;

        if (isRf64 && dataChunk->size == unknownSize)
            dataBytes = *ds64DataBytes;
        else if (dataChunk->size == unknownSize)
            dataBytes = static_cast<juce::uint64> (chunks.length() - dataChunk->bodyStart);

        dataBytes = std::min (dataBytes, largestSize);
        layout.sampleDataOffset = dataChunk->bodyStart;
        layout.claimedFrames = static_cast<juce::int64> (dataBytes / static_cast<juce::uint64> (layout.bytesPerFrame()));
        countFrames (layout, dataBytes, chunks.length());
        return layout;
    }

    //==============================================================================
    // An 80-bit extended float as mantissa / 2^shift.
    struct ExtendedFloat
    {
        juce::uint64 mantissa;
        int shift;

        // Halves round up: the output file stores the rate in whole hertz.
        juce::int64 nearestWholeNumber() const
        {
            return static_cast<juce::int64> ((mantissa >> shift) + ((mantissa >> (shift - 1)) & 1));
        }

        double value() const
        {
            return static_cast<double> (std::ldexp (static_cast<long double> (mantissa), -shift));
        }
    };

    // Nullopt unless the rate is positive, at least 1 Hz and below 2^31 Hz.
    std::optional<ExtendedFloat> aiffRate (const std::uint8_t* extended)
    {
        const auto signAndExponent = static_cast<int> (bigEndian (extended, 2));
        const auto shift = 16383 + 63 - signAndExponent;

        if (signAndExponent >= 0x8000 || shift >= 64 || shift < 32)
            return std::nullopt;

        return ExtendedFloat { bigEndian (extended + 2, 8), shift };
    }

    // The sample encoding an AIFF-C file names; plain AIFF is always big-endian integers.
    SampleEncoding aiffEncoding (const std::uint8_t* compression, int bitsPerSample)
    {
        const auto is = [compression] (const char* name) { return std::memcmp (compression, name, 4) == 0; };

        if (is ("NONE") || is ("twos"))
            return integerSamples (bitsPerSample, Kind::signedInteger, true);
        if (is ("sowt"))
            return integerSamples (bitsPerSample, Kind::signedInteger, false);
        if (is ("raw "))
            return integerSamples (bitsPerSample, Kind::unsignedInteger, true);
        if (is ("in24") || is ("23ni"))
            return { Kind::signedInteger, 3, is ("in24") };
        if (is ("in32") || is ("42ni"))
            return { Kind::signedInteger, 4, is ("in32") };
        if (is ("fl32") || is ("FL32"))
            return { Kind::floatingPoint, 4, true };
        if (is ("fl64") || is ("FL64"))
            return { Kind::floatingPoint, 8, true };

        unreadable ("AIFF-C compression " + quoted (compression) + " is not supported");
    }

    void readAiffCommon (ChunkWalk& chunks, const Chunk& chunk, bool isAifc, AudioFileLayout& layout)
    {
        std::uint8_t body[22];
        chunks.readBody (chunk, body, isAifc ? 22 : 18, "COMM");

        layout.numChannels = static_cast<int> (static_cast<juce::int16> (bigEndian (body, 2)));
        layout.claimedFrames = static_cast<juce::int64> (bigEndian (body + 2, 4));
        const auto bitsPerSample = static_cast<int> (static_cast<juce::int16> (bigEndian (body + 6, 2)));
        const auto rate = aiffRate (body + 8);
        const auto sampleRate = rate ? rate->nearestWholeNumber() : 0;

        if (layout.numChannels <= 0)
            unreadable ("its COMM chunk gives no channels");

        if (sampleRate <= 0 || sampleRate > std::numeric_limits<int>::max())
            unreadable ("its sample rate is not a number of hertz that can be rendered");

        layout.sampleRate = static_cast<double> (sampleRate);
        layout.statedSampleRate = rate->value();
        layout.encoding = isAifc ? aiffEncoding (body + 18, bitsPerSample)
                                 : integerSamples (bitsPerSample, Kind::signedInteger, true);
    }

    AudioFileLayout readAiff (juce::InputStream& stream, bool isAifc)
    {
        ChunkWalk chunks (stream, true);
        AudioFileLayout layout;
        std::optional<Chunk> soundChunk;
        juce::uint64 soundDataOffset = 0;
        bool hasCommon = false;

        // The two chunks may come in either order.
        while (auto chunk = chunks.next())
        {
            if (chunk->is ("COMM") && !hasCommon)
            {
                readAiffCommon (chunks, *chunk, isAifc, layout);
                hasCommon = true;
            }
            else if (chunk->is ("SSND") && !soundChunk)
            {
                std::uint8_t body[8];
                chunks.readBody (*chunk, body, 8, "SSND");
                soundChunk = chunk;
                soundDataOffset = bigEndian (body, 4);
            }

            if (hasCommon && soundChunk)
                break;
        }

        if (!hasCommon)
            unreadable ("it has no COMM chunk");

        if (!soundChunk)
        {
            layout.claimedFrames = 0;
            return layout;
        }

        const auto bytesInChunk = soundChunk->size - std::min<juce::uint64> (soundChunk->size, 8 + soundDataOffset);
        layout.sampleDataOffset = soundChunk->bodyStart + 8 + static_cast<juce::int64> (soundDataOffset);
        countFrames (layout, bytesInChunk, chunks.length());
        return layout;
    }
}

AudioFileLayout readAudioFileLayout (juce::InputStream& stream)
{
    std::uint8_t header[12] {};

    if (!stream.setPosition (0) || stream.read (header, 12) != 12)
        throw AudioFileProblem (AudioFileProblem::Kind::notAudio, "");

    const auto container = juce::String (reinterpret_cast<const char*> (header), 4);
    const auto kind = juce::String (reinterpret_cast<const char*> (header + 8), 4);
    AudioFileLayout layout;

    if ((container == "RIFF" || container == "RF64" || container == "BW64") && kind == "WAVE")
        layout = readWav (stream, container != "RIFF");
    else if (container == "FORM" && (kind == "AIFF" || kind == "AIFC"))
        layout = readAiff (stream, kind == "AIFC");
    else
        throw AudioFileProblem (AudioFileProblem::Kind::notAudio, "");

    if (layout.numChannels > maxChannels)
        unreadable (juce::String (layout.numChannels) + " channels are more than the " + juce::String (maxChannels)
                    + " that can be rendered");

    return layout;
}
