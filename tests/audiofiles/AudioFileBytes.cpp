/*
 * Builds WAV and AIFF files as byte vectors, from single fields up to whole files. The integer
 * helpers spell the fields, joined() concatenates them, and chunk() and file() add the identifiers
 * and sizes; the public functions on top choose the byte order, little-endian for WAV and
 * big-endian for AIFF. Results are new vectors and no state is shared, so calls nest freely and a
 * test can reorder, omit or misstate parts.
 */
#include "AudioFileBytes.h"

#include <cmath>
#include <cstring>

namespace AudioFileBytes
{
    Bytes littleEndianBits (std::uint64_t value, int numBytes)
    {
        Bytes bytes;

        // Lowest byte first: 0x0102 in 2 bytes gives 02 01. Higher bits are dropped, and numBytes
        // must not exceed 8, since shifting a 64-bit value by 64 is undefined.
        for (int i = 0; i < numBytes; ++i)
            bytes.push_back (static_cast<std::uint8_t> (value >> (8 * i)));

        return bytes;
    }

    Bytes bigEndianBits (std::uint64_t value, int numBytes)
    {
        auto bytes = littleEndian (value, numBytes);
        return { bytes.rbegin(), bytes.rend() };
    }

    Bytes text (const char* fourCharacters)
    {
        // Copies four bytes without a terminator, so the pointer must have four readable ones.
        return { fourCharacters, fourCharacters + 4 };
    }

    Bytes joined (std::initializer_list<Bytes> parts)
    {
        Bytes all;

        for (const auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());

        return all;
    }

    namespace
    {
        Bytes chunk (const char* id, const Bytes& body, bool bigEndianSize)
        {
            // Taken before padding, so the field counts the body alone: a 3-byte body states 3 and
            // makes 12 bytes in all.
            const auto size = body.size();
            auto bytes = joined ({ text (id), bigEndianSize ? bigEndian (size, 4) : littleEndian (size, 4), body });

            if (size % 2 != 0)
                bytes.push_back (0);

            return bytes;
        }

        Bytes file (const char* container, const char* kind, std::initializer_list<Bytes> chunks, bool bigEndianSize)
        {
            auto body = joined (chunks);
            // The size field also covers the four bytes of the kind, but not the container's name
            // or itself.
            const auto size = body.size() + 4;
            return joined ({ text (container), bigEndianSize ? bigEndian (size, 4) : littleEndian (size, 4), text (kind),
                             body });
        }
    }

    Bytes riffChunk (const char* id, const Bytes& body)
    {
        return chunk (id, body, false);
    }

    Bytes iffChunk (const char* id, const Bytes& body)
    {
        return chunk (id, body, true);
    }

    Bytes riffChunkHeader (const char* id, std::uint32_t size)
    {
        return joined ({ text (id), littleEndian (size, 4) });
    }

    Bytes wavFile (const char* container, std::initializer_list<Bytes> chunks)
    {
        return file (container, "WAVE", chunks, false);
    }

    Bytes wavFormat (int formatTag, int numChannels, int sampleRate, int bitsPerSample, int blockAlign)
    {
        // Bits round up to whole bytes: 2 channels of 20 bits give 2 * 3 = 6. An explicit 0 is
        // kept, so a test can state it.
        if (blockAlign < 0)
            blockAlign = numChannels * ((bitsPerSample + 7) / 8);

        return joined ({ littleEndian (static_cast<std::uint64_t> (formatTag), 2), littleEndian (numChannels, 2),
                         littleEndian (sampleRate, 4), littleEndian (sampleRate * blockAlign, 4),
                         littleEndian (blockAlign, 2), littleEndian (bitsPerSample, 2) });
    }

    Bytes extensibleWavFormat (int subFormatTag, int numChannels, int sampleRate, int bitsPerSample, int validBits,
                               int blockAlign)
    {
        const Bytes guidTail { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        // The 22 counts what follows it: 2 bytes of valid bits, 4 of channel mask and 16 of GUID,
        // whose first four hold the tag.
        return joined ({ wavFormat (0xfffe, numChannels, sampleRate, bitsPerSample, blockAlign), littleEndian (22, 2),
                         littleEndian (validBits < 0 ? bitsPerSample : validBits, 2), littleEndian (0, 4),
                         littleEndian (static_cast<std::uint64_t> (subFormatTag), 4), guidTail });
    }

    Bytes ds64 (std::uint64_t dataBytes, std::uint64_t frames)
    {
        return riffChunk ("ds64", joined ({ littleEndian (0, 8), littleEndian (dataBytes, 8), littleEndian (frames, 8),
                                            littleEndian (0, 4) }));
    }

    Bytes aiffFile (const char* kind, std::initializer_list<Bytes> chunks)
    {
        return file ("FORM", kind, chunks, true);
    }

    namespace
    {
        // An 80-bit extended float, as AIFF stores its sample rate.
        Bytes extended (double value)
        {
            int exponent = 0;
            // The fraction lies in [0.5, 1), so scaling it by 2^64 sets the mantissa's top bit,
            // which this format stores explicitly. 44100 is about 0.673 * 2^16, giving the
            // exponent field 16383 + 15. The value must be positive, as no sign is written.
            const auto fraction = std::frexp (value, &exponent);
            const auto mantissa = static_cast<std::uint64_t> (std::ldexp (fraction, 64));
            return joined ({ bigEndian (static_cast<std::uint64_t> (16383 + exponent - 1), 2), bigEndian (mantissa, 8) });
        }
    }

    Bytes aiffCommon (int numChannels, std::uint32_t frames, int bitsPerSample, double sampleRate, const char* compression)
    {
        auto body = joined ({ bigEndian (numChannels, 2), bigEndian (frames, 4), bigEndian (bitsPerSample, 2),
                              extended (sampleRate) });

        // The two zeros are an empty compression name, its length byte and a pad.
        if (compression != nullptr)
            body = joined ({ body, text (compression), Bytes { 0, 0 } });

        return iffChunk ("COMM", body);
    }

    Bytes aiffSound (const Bytes& samples, std::uint32_t offset)
    {
        // The samples are preceded by as many zero bytes as the offset states, so the two agree.
        return iffChunk ("SSND", joined ({ bigEndian (offset, 4), bigEndian (0, 4), Bytes (offset, 0), samples }));
    }
}
