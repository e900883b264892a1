#pragma once

#include <cstddef>
#include <cstdint>

// How one sample is stored. Integer samples are left-justified in their bytes, as both
// WAV and AIFF keep them, so a 4-bit or 20-bit sample reads as its container would.
struct SampleEncoding
{
    enum class Kind
    {
        signedInteger,
        unsignedInteger,
        floatingPoint
    };

    Kind kind = Kind::signedInteger;
    int bytesPerSample = 0;
    bool bigEndian = false;
};

// Turns numFrames interleaved frames of numChannels samples into one float array per
// channel: integers scaled so that full scale is 1, 64-bit floats rounded to 32 bits.
using SampleDecoder = void (*) (const std::uint8_t* frames, int numChannels, float* const* channels,
                                int numFrames);

// Null for an encoding that is not one (a float neither 4 nor 8 bytes, an integer over 4).
SampleDecoder decoderFor (const SampleEncoding& encoding);
