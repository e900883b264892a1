#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

// Audio files built byte by byte, for the cases no writer produces: chunks in any
// order, cut short, or with sizes that disagree.
namespace AudioFileBytes
{
    using Bytes = std::vector<std::uint8_t>;

    // Any integer, the signed ones in two's complement.
    Bytes littleEndianBits (std::uint64_t value, int numBytes);
    Bytes bigEndianBits (std::uint64_t value, int numBytes);

    template <typename Integer>
    Bytes littleEndian (Integer value, int numBytes)
    {
        return littleEndianBits (static_cast<std::uint64_t> (value), numBytes);
    }

    template <typename Integer>
    Bytes bigEndian (Integer value, int numBytes)
    {
        return bigEndianBits (static_cast<std::uint64_t> (value), numBytes);
    }

    Bytes text (const char* fourCharacters);
    Bytes joined (std::initializer_list<Bytes> parts);

    // A chunk with its size and, after an odd size, its pad byte.
    Bytes riffChunk (const char* id, const Bytes& body);
    Bytes iffChunk (const char* id, const Bytes& body);
    // A chunk's header claiming `size` bytes, without the body.
    Bytes riffChunkHeader (const char* id, std::uint32_t size);

    // "RIFF", "RF64" or "BW64"; the size field is filled in.
    Bytes wavFile (const char* container, std::initializer_list<Bytes> chunks);
    // A negative block alignment or valid bits are those of samples in the smallest container.
    Bytes wavFormat (int formatTag, int numChannels, int sampleRate, int bitsPerSample, int blockAlign = -1);
    Bytes extensibleWavFormat (int subFormatTag, int numChannels, int sampleRate, int bitsPerSample, int validBits = -1,
                               int blockAlign = -1);
    Bytes ds64 (std::uint64_t dataBytes, std::uint64_t frames);

    // "AIFF" or "AIFC".
    Bytes aiffFile (const char* kind, std::initializer_list<Bytes> chunks);
    // A null compression is plain AIFF's shorter chunk.
    Bytes aiffCommon (int numChannels, std::uint32_t frames, int bitsPerSample, double sampleRate,
                      const char* compression = nullptr);
    Bytes aiffSound (const Bytes& samples, std::uint32_t offset = 0);
}
