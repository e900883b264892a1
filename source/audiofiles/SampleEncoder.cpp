#include "SampleEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    using Floats = float __attribute__ ((vector_size (16)));
    using Codes = std::int32_t __attribute__ ((vector_size (16)));

    // The nearest integer, halves away from zero, clipped to [-fullScale, fullScale - 1],
    // exactly as std::round then a clamp give it (the ends are integers, so clipping first
    // changes nothing). Without SSE4.1 std::round is a library call per sample, a third of
    // a render; truncation is one instruction, and the fraction it leaves is exact. The
    // plug-in silences NaN itself; should one come, it is silence here too, not a
    // full-scale click.
    template <typename Real>
    std::int32_t nearestCode (Real scaled, Real fullScale) noexcept
    {
        if (std::isnan (scaled))
            return 0;

        const auto clipped = std::min (std::max (scaled, -fullScale), fullScale - 1);
        const auto truncated = static_cast<std::int32_t> (clipped);
        const auto fraction = clipped - static_cast<Real> (truncated);
        return truncated + static_cast<std::int32_t> (fraction >= Real (0.5)) - static_cast<std::int32_t> (fraction <= Real (-0.5));
    }

    // The same four at a time (a true comparison is -1 in each lane).
    Codes nearestCodes (Floats scaled, float fullScale) noexcept
    {
        const auto lower = Floats {} - fullScale, upper = Floats {} + (fullScale - 1);
        const auto aboveLower = scaled < lower ? lower : scaled;
        const auto clipped = aboveLower > upper ? upper : aboveLower;
        const auto truncated = __builtin_convertvector(scaled == scaled ? clipped : Floats {}, Codes);
        const auto fraction = clipped - __builtin_convertvector(truncated, Floats);
        return truncated - (fraction >= 0.5f) + (fraction <= -0.5f);
    }

    // Undithered, a sample times full scale (a power of two up to 2^23) is exact in float,
    // and so is every step after it: four samples per instruction.
    void nearestCodes (const float* samples, int numFrames, float fullScale, std::int32_t* codes) noexcept
    {
        int i = 0;

        for (; i + 4 <= numFrames; i += 4)
        {
            Floats x;
            std::memcpy (&x, samples + i, sizeof (x));
            const auto four = nearestCodes (x * fullScale, fullScale);
            std::memcpy (codes + i, &four, sizeof (four));
        }

        for (; i < numFrames; ++i)
            codes[i] = nearestCode (samples[i] * fullScale, fullScale);
    }

    template <int numBytes>
    unsigned char* put (unsigned char* out, std::uint32_t word) noexcept
    {
        for (int byte = 0; byte < numBytes; ++byte)
            *out++ = static_cast<unsigned char> (word >> (8 * byte));

        return out;
    }

    template <int numBytes>
    void interleave (const std::int32_t* codes, int numChannels, int numFrames, unsigned char* out) noexcept
    {
        for (int frame = 0; frame < numFrames; ++frame)
            for (int channel = 0; channel < numChannels; ++channel)
                out = put<numBytes> (out, static_cast<std::uint32_t> (codes[channel * numFrames + frame]));
    }
}

SampleEncoder::SampleEncoder (OutputFormat format, bool withDither)
    : bytesPerSample (bitsPerSample (format) / 8),
      floatingPoint (format == OutputFormat::float32),
      fullScale (std::ldexp (1.0, bitsPerSample (format) - 1))
{
    if (withDither)
        dither.emplace();
}

template <int numBytes>
void SampleEncoder::encodeIntegers (const float* const* channels, int numChannels, int numFrames, unsigned char* out)
{
    if (dither)
    {
        // The dither's sequence runs frame by frame, channel by channel.
        for (int frame = 0; frame < numFrames; ++frame)
            for (int channel = 0; channel < numChannels; ++channel)
                out = put<numBytes> (out, static_cast<std::uint32_t> (nearestCode (
                                              static_cast<double> (channels[channel][frame]) * fullScale + dither->next(), fullScale)));
        return;
    }

    codes.resize (static_cast<size_t> (numChannels * numFrames));

    for (int channel = 0; channel < numChannels; ++channel)
        nearestCodes (channels[channel], numFrames, static_cast<float> (fullScale), codes.data() + channel * numFrames);

    interleave<numBytes> (codes.data(), numChannels, numFrames, out);
}

void SampleEncoder::encode (const juce::AudioBuffer<float>& audio, int numFrames, char* destination)
{
    const auto numChannels = audio.getNumChannels();
    const auto* const* channels = audio.getArrayOfReadPointers();
    auto* out = reinterpret_cast<unsigned char*> (destination);

    if (floatingPoint)
    {
        for (int frame = 0; frame < numFrames; ++frame)
        {
            for (int channel = 0; channel < numChannels; ++channel)
            {
                std::uint32_t word = 0;
                std::memcpy (&word, &channels[channel][frame], sizeof (word));
                out = put<4> (out, word);
            }
        }
    }
    else if (bytesPerSample == 2)
    {
        encodeIntegers<2> (channels, numChannels, numFrames, out);
    }
    else
    {
        encodeIntegers<3> (channels, numChannels, numFrames, out);
    }
}
