// The header of every length the tool can write, read back by the framework's WAV
// reader: RIFF up to the largest size its 32-bit fields hold, RF64 from there on. The
// samples behind the header are a stream of zeros that is never stored.

#include "HeaderThenZeros.h"
#include "WavHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
    struct HeaderCase
    {
        const char* name;
        OutputFormat format;
        int numChannels;
        juce::uint64 numFrames;
        const char* container;
    };

    void PrintTo (const HeaderCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class WavHeaderOfLength : public testing::TestWithParam<HeaderCase>
    {
    };

    // The most frames whose file still fits a RIFF size field: 96 bytes of header after
    // it, the samples and their pad byte.
    constexpr juce::uint64 largestRiffFrames (int bytesPerFrame)
    {
        return (std::numeric_limits<juce::uint32>::max() - 96 - 1) / static_cast<juce::uint64> (bytesPerFrame);
    }
}

TEST_P (WavHeaderOfLength, IsReadBackWithThatLength)
{
    const auto& testCase = GetParam();
    const auto header = wavHeader (testCase.format, testCase.numChannels, 96000.0, testCase.numFrames);
    ASSERT_EQ (header.getSize(), 104u);
    EXPECT_EQ (juce::String (static_cast<const char*> (header.getData()), 4), testCase.container);

    const auto bits = bitsPerSample (testCase.format);
    const auto sampleBytes = static_cast<juce::int64> (testCase.numFrames) * testCase.numChannels * bits / 8;
    const auto* headerBytes = static_cast<const std::uint8_t*> (header.getData());
    // The samples, then their pad byte.
    const auto fileLength = static_cast<juce::int64> (header.getSize()) + sampleBytes + (sampleBytes & 1);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
        new HeaderThenZeros ({ headerBytes, headerBytes + header.getSize() }, fileLength), true));
    ASSERT_NE (reader, nullptr);

    EXPECT_EQ (reader->lengthInSamples, static_cast<juce::int64> (testCase.numFrames));
    EXPECT_EQ (reader->numChannels, static_cast<unsigned int> (testCase.numChannels));
    EXPECT_EQ (reader->sampleRate, 96000.0);
    EXPECT_EQ (reader->bitsPerSample, static_cast<unsigned int> (bits));
    EXPECT_EQ (reader->usesFloatingPointData, testCase.format == OutputFormat::float32);
}

INSTANTIATE_TEST_SUITE_P (
    Lengths, WavHeaderOfLength,
    testing::Values (
        HeaderCase { "OneFrame", OutputFormat::pcm24, 1, 1, "RIFF" },
        HeaderCase { "LargestRiff", OutputFormat::pcm24, 2, largestRiffFrames (6), "RIFF" },
        HeaderCase { "SmallestRf64", OutputFormat::pcm24, 2, largestRiffFrames (6) + 1, "RF64" },
        HeaderCase { "LargestRiffOfOddMono", OutputFormat::pcm24, 1, largestRiffFrames (3), "RIFF" },
        HeaderCase { "SmallestRf64OfOddMono", OutputFormat::pcm24, 1, largestRiffFrames (3) + 1, "RF64" },
        HeaderCase { "Rf64Of16Bit", OutputFormat::pcm16, 2, 3'000'000'000, "RF64" },
        HeaderCase { "Rf64OfFloats", OutputFormat::float32, 1, 5'000'000'000, "RF64" }),
    [] (const auto& param) { return std::string (param.param.name); });
