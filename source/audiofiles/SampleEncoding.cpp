/*
 * Picks one instantiation of a decoding template from an encoding's byte order, kind and width, so
 * that these choices are made once and not for every sample. A width that the kind does not
 * support gives a null pointer. The decoders walk the interleaved frames one channel at a time and
 * load raw bits through a shared helper before turning them into floats.
 */
#include "SampleEncoding.h"

#include <cstring>
#include <type_traits>

namespace
{
    // Full scale of a left-justified 32-bit sample; with 24 bits or fewer the result is exact.
    constexpr float integerScale = 1.0f / 2147483648.0f;

    constexpr bool hostIsBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

    template <typename Word>
    Word swapped (Word word) noexcept
    {
        if constexpr (sizeof (Word) == 2)
            return __builtin_bswap16 (word);
        else if constexpr (sizeof (Word) == 4)
            return __builtin_bswap32 (word);
        else
            return __builtin_bswap64 (word);
    }

    // One load where the size is a machine word's, so that reading costs the same for
    // every encoding.
    template <int bytes, bool bigEndian>
    std::uint64_t bitsAt (const std::uint8_t* sample) noexcept
    {
        if constexpr (bytes == 1)
        {
            return sample[0];
        }
        else if constexpr (bytes == 3)
        {
            // Built byte by byte, since a four-byte load would run past the end of the last
            // sample.
            return bigEndian ? (std::uint64_t { sample[0] } << 16) | (std::uint64_t { sample[1] } << 8) | sample[2]
                             : (std::uint64_t { sample[2] } << 16) | (std::uint64_t { sample[1] } << 8) | sample[0];
        }
        else
        {
            using Word = std::conditional_t<bytes == 2, std::uint16_t,
                                            std::conditional_t<bytes == 4, std::uint32_t, std::uint64_t>>;
            Word word;
            // Copied because a sample may lie at an address not aligned for Word.
            std::memcpy (&word, sample, sizeof (word));
            return bigEndian == hostIsBigEndian ? word : swapped (word);
        }
    }

    template <int bytes, bool bigEndian, bool isUnsigned>
    void decodeIntegers (const std::uint8_t* frames, int numChannels, float* const* channels, int numFrames)
    {
        // Bytes from one sample of a channel to its next: in 24-bit stereo that is 6, and the
        // second channel starts at byte 3.
        const auto stride = static_cast<std::size_t> (numChannels) * bytes;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* sample = frames + static_cast<std::size_t> (channel) * bytes;
            auto* out = channels[channel];

            for (int frame = 0; frame < numFrames; ++frame, sample += stride)
            {
                // Moves the sample's top bit to bit 31, so the signed cast below gets the sign
                // right at every width: 24-bit 0xFFFFFF becomes 0xFFFFFF00, which is -256 and
                // scales to -2^-23.
                auto word = static_cast<std::uint32_t> (bitsAt<bytes, bigEndian> (sample) << (32 - 8 * bytes));

                // Flipping the top bit takes half the range away: byte 0x80 becomes 0, 0x00
                // becomes -1 and 0xFF becomes 127/128.
                if (isUnsigned)
                    word ^= 0x80000000u;

                out[frame] = static_cast<float> (static_cast<std::int32_t> (word)) * integerScale;
            }
        }
    }

    template <typename Float, bool bigEndian>
    void decodeFloats (const std::uint8_t* frames, int numChannels, float* const* channels, int numFrames)
    {
        using Bits = std::conditional_t<sizeof (Float) == 4, std::uint32_t, std::uint64_t>;
        const auto stride = static_cast<std::size_t> (numChannels) * sizeof (Float);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* sample = frames + static_cast<std::size_t> (channel) * sizeof (Float);
            auto* out = channels[channel];

            for (int frame = 0; frame < numFrames; ++frame, sample += stride)
            {
                const auto bits = static_cast<Bits> (bitsAt<sizeof (Float), bigEndian> (sample));
                Float value;
                // Reinterprets the bits; a cast would convert the integer's value instead.
                std::memcpy (&value, &bits, sizeof (value));
                // Neither scaled nor clipped, so a stored 1.5 stays 1.5.
                out[frame] = static_cast<float> (value);
            }
        }
    }

    template <bool bigEndian>
    SampleDecoder decoderInOrder (const SampleEncoding& encoding)
    {
        using Kind = SampleEncoding::Kind;

        if (encoding.kind == Kind::floatingPoint)
        {
            if (encoding.bytesPerSample == 4)
                return decodeFloats<float, bigEndian>;

            return encoding.bytesPerSample == 8 ? decodeFloats<double, bigEndian> : nullptr;
        }

        const auto isUnsigned = encoding.kind == Kind::unsignedInteger;

        switch (encoding.bytesPerSample)
        {
            case 1:
                return isUnsigned ? decodeIntegers<1, bigEndian, true> : decodeIntegers<1, bigEndian, false>;
            case 2:
                return isUnsigned ? decodeIntegers<2, bigEndian, true> : decodeIntegers<2, bigEndian, false>;
            case 3:
                return isUnsigned ? decodeIntegers<3, bigEndian, true> : decodeIntegers<3, bigEndian, false>;
            case 4:
                return isUnsigned ? decodeIntegers<4, bigEndian, true> : decodeIntegers<4, bigEndian, false>;
            // Past four bytes the shift in decodeIntegers would be negative.
            default:
                return nullptr;
        }
    }
}

SampleDecoder decoderFor (const SampleEncoding& encoding)
{
    return encoding.bigEndian ? decoderInOrder<true> (encoding) : decoderInOrder<false> (encoding);
}
