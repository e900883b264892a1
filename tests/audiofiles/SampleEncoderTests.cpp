// The encoder's integer samples against the plain rounding they must equal bit for bit:
// std::round of the scaled (and dithered) sample, clipped, NaN as silence. The inputs are
// the ones where a faster conversion could slip: every float at and beside each half step
// and each step, signed zeros, subnormals, infinities, NaN and values beyond full scale.

#include "SampleEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // The first form of the encoder, kept to hold the fast one to.
    std::vector<unsigned char> plainlyRounded (const std::vector<float>& samples, int bits, bool withDither)
    {
        const auto fullScale = std::ldexp (1.0, bits - 1);
        TpdfDither dither;
        std::vector<unsigned char> bytes;

        for (auto sample : samples)
        {
            const auto scaled = static_cast<double> (sample) * fullScale + (withDither ? dither.next() : 0.0);
            const auto rounded = std::isnan (scaled) ? 0.0 : std::clamp (std::round (scaled), -fullScale, fullScale - 1.0);
            const auto word = static_cast<std::uint32_t> (static_cast<std::int32_t> (rounded));

            for (int byte = 0; byte < bits / 8; ++byte)
                bytes.push_back (static_cast<unsigned char> (word >> (8 * byte)));
        }

        return bytes;
    }

    // Interleaved into a stereo buffer's two channels.
    std::vector<unsigned char> encoded (const std::vector<float>& samples, OutputFormat format, bool withDither)
    {
        const auto numFrames = static_cast<int> (samples.size() / 2);
        juce::AudioBuffer<float> audio (2, numFrames);

        for (int frame = 0; frame < numFrames; ++frame)
            for (int channel = 0; channel < 2; ++channel)
                audio.setSample (channel, frame, samples[static_cast<size_t> (2 * frame + channel)]);

        SampleEncoder encoder (format, withDither);
        std::vector<unsigned char> bytes (samples.size() * static_cast<size_t> (encoder.getBytesPerSample()));
        encoder.encode (audio, numFrames, reinterpret_cast<char*> (bytes.data()));
        return bytes;
    }

    void addWithNeighbours (std::vector<float>& samples, float value)
    {
        auto below = value, above = value;

        for (int i = 0; i < 3; ++i)
        {
            below = std::nextafter (below, -INFINITY);
            above = std::nextafter (above, INFINITY);
        }

        for (auto x = below; x != above; x = std::nextafter (x, INFINITY))
            samples.push_back (x);

        samples.push_back (above);
    }

    // Every step and half step of the codes given, from both signs, three floats either
    // side of each, then the special values; an even count, for two channels.
    std::vector<float> delicateSamples (int bits, const std::vector<int>& codes)
    {
        const auto step = std::ldexp (1.0, 1 - bits);
        std::vector<float> samples;

        for (auto code : codes)
        {
            for (auto sign : { 1.0, -1.0 })
            {
                addWithNeighbours (samples, static_cast<float> (sign * code * step));
                addWithNeighbours (samples, static_cast<float> (sign * (code + 0.5) * step));
            }
        }

        constexpr auto infinity = std::numeric_limits<float>::infinity();
        for (auto special : { 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::min(),
                              1.0f, -1.0f, 1.5f, -4.0f, 1.0e30f, -1.0e30f, infinity, -infinity,
                              std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() })
            samples.push_back (special);

        if (samples.size() % 2 != 0)
            samples.push_back (0.0f);

        return samples;
    }

    // Both ends and the middle of the range, then random codes.
    std::vector<int> codesToTry (int bits)
    {
        const auto top = (1 << (bits - 1)) - 1;
        std::vector<int> codes;

        for (int code = 0; code < 300; ++code)
            codes.insert (codes.end(), { code, top - code, top / 2 - 150 + code });

        std::mt19937 generator (3);
        std::uniform_int_distribution<int> anyCode (0, top);

        while (codes.size() < 20000)
            codes.push_back (anyCode (generator));

        return codes;
    }

    struct EncoderCase
    {
        const char* name;
        OutputFormat format;
        int bits;
        bool dither;
    };

    void PrintTo (const EncoderCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class SampleEncoderRounding : public testing::TestWithParam<EncoderCase>
    {
    };
}

TEST_P (SampleEncoderRounding, EqualsPlainRoundingBitForBit)
{
    const auto& testCase = GetParam();
    const auto samples = delicateSamples (testCase.bits, codesToTry (testCase.bits));
    const auto expected = plainlyRounded (samples, testCase.bits, testCase.dither);
    const auto actual = encoded (samples, testCase.format, testCase.dither);
    ASSERT_EQ (actual.size(), expected.size());

    const auto bytesPerSample = static_cast<size_t> (testCase.bits / 8);

    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_TRUE (std::equal (actual.begin() + static_cast<std::ptrdiff_t> (i * bytesPerSample),
                                 actual.begin() + static_cast<std::ptrdiff_t> ((i + 1) * bytesPerSample),
                                 expected.begin() + static_cast<std::ptrdiff_t> (i * bytesPerSample)))
            << "sample " << i << " = " << samples[i];
}

// Dithered, the scaled value is no longer a float times a power of two: its fractions
// reach every double, the halves among them.
INSTANTIATE_TEST_SUITE_P (
    Formats, SampleEncoderRounding,
    testing::Values (EncoderCase { "Pcm16", OutputFormat::pcm16, 16, false },
                     EncoderCase { "Pcm24", OutputFormat::pcm24, 24, false },
                     EncoderCase { "Pcm16Dithered", OutputFormat::pcm16, 16, true },
                     EncoderCase { "Pcm24Dithered", OutputFormat::pcm24, 24, true }),
    [] (const auto& param) { return std::string (param.param.name); });
