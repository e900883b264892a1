#pragma once

#include "OutputFormat.h"
#include "TpdfDither.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

// The plug-in's float samples as a WAV file's interleaved little-endian sample bytes.
// Float output keeps every bit. Integer output takes full scale as 2^(bits - 1) steps
// and rounds to the nearest step (halves away from zero, so both signs round alike),
// clipping to the integer range: integer input at as many bits or fewer comes back
// exactly through a unity render.
class SampleEncoder
{
public:
    SampleEncoder (OutputFormat format, bool withDither);

    int getBytesPerSample() const noexcept
    {
        return bytesPerSample;
    }

    // Fills numFrames * channels * getBytesPerSample() bytes.
    void encode (const juce::AudioBuffer<float>& audio, int numFrames, char* destination);

private:
    template <int numBytes>
    void encodeIntegers (const float* const* channels, int numChannels, int numFrames, unsigned char* out);

    int bytesPerSample;
    bool floatingPoint;
    double fullScale;
    std::optional<TpdfDither> dither;
    std::vector<std::int32_t> codes; // a block's integer samples, channel after channel
};
