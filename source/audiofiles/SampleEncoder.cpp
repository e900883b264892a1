#include "SampleEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

SampleEncoder::SampleEncoder (OutputFormat format, bool withDither)
    : bytesPerSample (bitsPerSample (format) / 8),
      floatingPoint (format == OutputFormat::float32),
      fullScale (std::ldexp (1.0, bitsPerSample (format) - 1))
{
    if (withDither)
        dither.emplace();
}

void SampleEncoder::encode (const juce::AudioBuffer<float>& audio, int numFrames, char* destination) noexcept
{
    const auto numChannels = audio.getNumChannels();
    const auto* const* channels = audio.getArrayOfReadPointers();
    auto* out = reinterpret_cast<unsigned char*> (destination);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto sample = channels[channel][frame];
            std::uint32_t word = 0;

            if (floatingPoint)
            {
                std::memcpy (&word, &sample, sizeof (word));
            }
            else
            {
                const auto scaled = static_cast<double> (sample) * fullScale + (dither ? dither->next() : 0.0);
                // The plug-in silences NaN itself; should one come, it is silence here too,
                // not a full-scale click.
                const auto rounded = std::isnan (scaled) ? 0.0 : std::clamp (std::round (scaled), -fullScale, fullScale - 1.0);
                word = static_cast<std::uint32_t> (static_cast<std::int32_t> (rounded));
            }

            for (int byte = 0; byte < bytesPerSample; ++byte)
                *out++ = static_cast<unsigned char> (word >> (8 * byte));
        }
    }
}
