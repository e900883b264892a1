// Every sample encoding of WAV, RF64, AIFF and AIFF-C: the values it stands for, and,
// where the framework's readers read it too, the very same floats they give.

#include "FloatBits.h"
#include "ReadAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace AudioFileBytes;

namespace
{
    // In a WAV format chunk tag 1 means integer samples and tag 3 floating point, so the width
    // alone does not settle the encoding: 32 bits occur with both.
    Bytes monoWav (int formatTag, int bitsPerSample, const Bytes& samples)
    {
        return wavFile ("RIFF", { riffChunk ("fmt ", wavFormat (formatTag, 1, 44100, bitsPerSample)),
                                  riffChunk ("data", samples) });
    }

    // The same tags as in monoWav, but carried as the sub-format of an extensible format chunk.
    Bytes monoExtensibleWav (int subFormatTag, int bitsPerSample, const Bytes& samples)
    {
        return wavFile ("RIFF", { riffChunk ("fmt ", extensibleWavFormat (subFormatTag, 1, 44100, bitsPerSample)),
                                  riffChunk ("data", samples) });
    }

    Bytes monoAiff (int bitsPerSample, const Bytes& samples, int bytesPerSample)
    {
        // The common chunk states the number of frames, so it is worked out from the bytes; with
        // one channel a frame is one sample. The sample's size is passed in because bits / 8 fails
        // for narrow samples: 12 bits take 2 bytes, so 2 bytes make one frame.
        const auto frames = static_cast<std::uint32_t> (samples.size()) / static_cast<std::uint32_t> (bytesPerSample);
        return aiffFile ("AIFF", { aiffCommon (1, frames, bitsPerSample, 44100.0), aiffSound (samples) });
    }

    // As monoAiff, with the four-character compression type added to the common chunk; that type
    // is what tells the byte order, signedness or float format to the reader.
    Bytes monoAifc (const char* compression, int bitsPerSample, const Bytes& samples, int bytesPerSample)
    {
        const auto frames = static_cast<std::uint32_t> (samples.size()) / static_cast<std::uint32_t> (bytesPerSample);
        return aiffFile ("AIFC", { aiffCommon (1, frames, bitsPerSample, 44100.0, compression), aiffSound (samples) });
    }

    // Works from the float's bit pattern, so the byte order comes from the flag and not from the
    // machine running the test.
    Bytes floatBits (float value, bool big)
    {
        return big ? bigEndian (FloatBits::of (value), 4) : littleEndian (FloatBits::of (value), 4);
    }

    Bytes doubleBits (double value, bool big)
    {
        std::uint64_t bits;
        // Copying the bytes is the defined way to see a double's representation; reading it
        // through a cast pointer would break the aliasing rules.
        std::memcpy (&bits, &value, sizeof bits);
        return big ? bigEndian (bits, 8) : littleEndian (bits, 8);
    }

    struct EncodingCase
    {
        // Also the last part of the test's name, so it must be unique in its suite and hold
        // nothing but letters, digits and underscores.
        const char* name;
        Bytes file;
        // The expected floats of the one channel, one for each frame in the file.
        std::vector<float> samples;
    };

    // GoogleTest finds this by the argument's type, so it has to stay in that type's namespace.
    // Without it a failing case would be printed as raw bytes.
    void PrintTo (const EncodingCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class SampleDecoding : public testing::TestWithParam<EncodingCase>
    {
    };

    // The distance between neighbouring 16-bit values. The range is lopsided: -32768 gives exactly
    // -1, but 32767 gives 1 - step16.
    constexpr float step16 = 1.0f / 32768.0f;
    constexpr float step24 = 1.0f / 8388608.0f;
    // Not constexpr like the other two, because std::ldexp is not usable in constant expressions
    // in every supported language mode.
    const float step32 = std::ldexp (1.0f, -31);
}

TEST_P (SampleDecoding, GivesTheValuesTheSamplesStandFor)
{
    const auto& testCase = GetParam();
    const auto read = readAudioFileBytes (testCase.file);

    // Ends the test on a wrong length, since the loop below would index past the expected samples
    // if too many were read.
    ASSERT_EQ (read.audio.getNumSamples(), static_cast<int> (testCase.samples.size()));

    // Bit patterns are compared instead of values, so there is no tolerance and a negative zero
    // does not pass for zero.
    for (int i = 0; i < read.audio.getNumSamples(); ++i)
        EXPECT_EQ (FloatBits::of (read.audio.getSample (0, i)), FloatBits::of (testCase.samples[(size_t) i]))
            << "sample " << i << ": " << read.audio.getSample (0, i) << ", expected " << testCase.samples[(size_t) i];
}

// The expected values follow from the stored integer over full scale. An unsigned 8-bit 0xff is
// 255 - 128 = 127, hence 127 / 128. A 12-bit 2047 is stored as 0x7ff0, which is 32752 / 32768 =
// 2047 / 2048, and a 20-bit 1 as 0x000010, which is 16 / 8388608, or 2 to the power -19. The
// 64-bit floats are expected as the nearest 32-bit ones.
INSTANTIATE_TEST_SUITE_P (
    EveryEncoding, SampleDecoding,
    testing::Values (
        EncodingCase { "Wav8BitIsUnsigned", monoWav (1, 8, { 0x00, 0x80, 0xff }), { -1.0f, 0.0f, 127.0f / 128.0f } },
        EncodingCase { "Wav16Bit", monoWav (1, 16, { 0x00, 0x80, 0x01, 0x00, 0xff, 0x7f }), { -1.0f, step16, 1.0f - step16 } },
        EncodingCase { "Wav24Bit", monoWav (1, 24, { 0x00, 0x00, 0x80, 0x01, 0x00, 0x00 }), { -1.0f, step24 } },
        // The largest 32-bit value rounds to 1, as the float it becomes must.
        EncodingCase { "Wav32BitInteger", monoWav (1, 32, { 0, 0, 0, 0x80, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f }), { -1.0f, step32, 1.0f } },
        EncodingCase { "Wav32BitFloatBeyondFullScale", monoWav (3, 32, joined ({ floatBits (0.25f, false), floatBits (-1.5f, false) })), { 0.25f, -1.5f } },
        EncodingCase { "Wav64BitFloatRounded", monoWav (3, 64, joined ({ doubleBits (0.1, false), doubleBits (-3.0, false) })), { 0.1f, -3.0f } },
        EncodingCase { "WavExtensible24Bit", monoExtensibleWav (1, 24, { 0xff, 0xff, 0x7f }), { 1.0f - step24 } },
        EncodingCase { "WavExtensible64BitFloat", monoExtensibleWav (3, 64, doubleBits (0.5, false)), { 0.5f } },
        EncodingCase { "Aiff8BitIsSigned", monoAiff (8, { 0x80, 0x7f, 0x00 }, 1), { -1.0f, 127.0f / 128.0f, 0.0f } },
        // Narrow samples are left-justified in their bytes.
        EncodingCase { "Aiff4Bit", monoAiff (4, { 0x70, 0x90 }, 1), { 0.875f, -0.875f } },
        EncodingCase { "Aiff12Bit", monoAiff (12, { 0x7f, 0xf0 }, 2), { 2047.0f / 2048.0f } },
        EncodingCase { "Aiff16Bit", monoAiff (16, { 0x80, 0x00, 0x00, 0x01 }, 2), { -1.0f, step16 } },
        EncodingCase { "Aiff20Bit", monoAiff (20, { 0x00, 0x00, 0x10 }, 3), { std::ldexp (1.0f, -19) } },
        EncodingCase { "Aiff24Bit", monoAiff (24, { 0x00, 0x00, 0x01 }, 3), { step24 } },
        EncodingCase { "Aiff32Bit", monoAiff (32, { 0x80, 0, 0, 0, 0, 0, 0, 1 }, 4), { -1.0f, step32 } },
        EncodingCase { "AifcNone", monoAifc ("NONE", 16, { 0x00, 0x01 }, 2), { step16 } },
        EncodingCase { "AifcTwos", monoAifc ("twos", 16, { 0xff, 0xff }, 2), { -step16 } },
        EncodingCase { "AifcSowtIsLittleEndian", monoAifc ("sowt", 16, { 0x01, 0x00 }, 2), { step16 } },
        EncodingCase { "AifcSowt24Bit", monoAifc ("sowt", 24, { 0x01, 0x00, 0x00 }, 3), { step24 } },
        EncodingCase { "AifcRawIsUnsigned", monoAifc ("raw ", 8, { 0x00, 0xff }, 1), { -1.0f, 127.0f / 128.0f } },
        EncodingCase { "AifcIn24", monoAifc ("in24", 24, { 0x00, 0x00, 0x01 }, 3), { step24 } },
        EncodingCase { "AifcIn32", monoAifc ("in32", 32, { 0, 0, 0, 1 }, 4), { step32 } },
        EncodingCase { "Aifc23niIsLittleEndian", monoAifc ("23ni", 24, { 0x01, 0x00, 0x00 }, 3), { step24 } },
        EncodingCase { "Aifc42niIsLittleEndian", monoAifc ("42ni", 32, { 1, 0, 0, 0 }, 4), { step32 } },
        EncodingCase { "AifcFl32", monoAifc ("fl32", 32, floatBits (-0.75f, true), 4), { -0.75f } },
        EncodingCase { "AifcUpperCaseFl32", monoAifc ("FL32", 32, floatBits (2.0f, true), 4), { 2.0f } },
        EncodingCase { "AifcFl64", monoAifc ("fl64", 64, joined ({ doubleBits (0.1, true), doubleBits (-0.5, true) }), 8), { 0.1f, -0.5f } },
        EncodingCase { "AifcUpperCaseFl64", monoAifc ("FL64", 64, doubleBits (1e-3, true), 8), { 1e-3f } }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // Stereo files of random samples in the encodings the framework's readers know.
    struct FrameworkCase
    {
        const char* name;
        // A plain function pointer, so all builders share one signature, whether or not their
        // format needs the frame count.
        Bytes (*file) (const Bytes& samples, std::uint32_t numFrames);
        // Must agree with the width the builder writes into the header, or the amount of sample
        // data would not match the stated frames.
        int bytesPerSample;
        bool floats;
        // Matters for float samples alone: random integer bytes are as good in either order.
        bool bigEndian;
    };

    void PrintTo (const FrameworkCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class SameAsTheFramework : public testing::TestWithParam<FrameworkCase>
    {
    };

    Bytes randomSamples (const FrameworkCase& testCase, int numSamples)
    {
        // The fixed seed repeats the same samples on each run, so a failure can be reproduced.
        std::mt19937 random (7);
        Bytes samples;

        // Random floats, not random bits: a NaN need not keep its payload through a reader.
        if (testCase.floats)
        {
            // Goes past full scale on both sides, so a reader that clipped floats to -1 and 1
            // would be caught.
            std::uniform_real_distribution<float> value (-2.0f, 2.0f);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto bits = floatBits (value (random), testCase.bigEndian);
                samples.insert (samples.end(), bits.begin(), bits.end());
            }

            return samples;
        }

        // Any bytes make a valid integer sample, so no encoding is needed; the cast keeps the low
        // eight bits of each draw.
        for (int i = 0; i < numSamples * testCase.bytesPerSample; ++i)
            samples.push_back (static_cast<std::uint8_t> (random()));

        return samples;
    }

    // Format and width are template arguments so that each instance is an ordinary function that
    // fits FrameworkCase. The frame count is unused: a WAV reader gets it from the size of the
    // data chunk.
    template <int formatTag, int bits>
    Bytes stereoWav (const Bytes& samples, std::uint32_t)
    {
        return wavFile ("RIFF", { riffChunk ("fmt ", wavFormat (formatTag, 2, 48000, bits)), riffChunk ("data", samples) });
    }

    template <int bits>
    Bytes stereoAiff (const Bytes& samples, std::uint32_t numFrames)
    {
        return aiffFile ("AIFF", { aiffCommon (2, numFrames, bits, 48000.0), aiffSound (samples) });
    }

    template <int bits>
    Bytes stereoSowt (const Bytes& samples, std::uint32_t numFrames)
    {
        return aiffFile ("AIFC", { aiffCommon (2, numFrames, bits, 48000.0, "sowt"), aiffSound (samples) });
    }

    Bytes stereoFl32 (const Bytes& samples, std::uint32_t numFrames)
    {
        return aiffFile ("AIFC", { aiffCommon (2, numFrames, 32, 48000.0, "fl32"), aiffSound (samples) });
    }

    juce::AudioBuffer<float> readByTheFramework (const Bytes& file, int numFrames)
    {
        juce::AudioFormatManager formats;
        // The manager takes ownership of the formats and deletes them.
        formats.registerFormat (new juce::WavAudioFormat(), true);
        formats.registerFormat (new juce::AiffAudioFormat(), false);
        // The manager offers the stream to its formats until one accepts it, and returns null if
        // none does. The stream refers to file without copying it.
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (file.data(), file.size(), false)));

        juce::AudioBuffer<float> audio (2, numFrames);
        // A new AudioBuffer holds undefined samples, so it is silenced in case nothing gets read.
        audio.clear();

        // ADD_FAILURE records the failure and carries on, which a function returning a value
        // needs: the fatal assertions work in void functions only.
        if (reader != nullptr)
            reader->read (&audio, 0, numFrames, 0, true, true);
        else
            ADD_FAILURE() << "the framework cannot read it";

        return audio;
    }
}

// Renders of files that could be read before keep their output bit for bit.
TEST_P (SameAsTheFramework, ToTheLastBit)
{
    const auto& testCase = GetParam();
    // Deliberately no multiple of the 256-frame blocks used below: 11 full blocks cover 2816
    // frames and the last one holds 185, so a short final block is compared too.
    constexpr int numFrames = 3001;
    // Two samples to a frame: 6002 samples, which at 3 bytes each are 18006 bytes.
    const auto file = testCase.file (randomSamples (testCase, 2 * numFrames), numFrames);

    const auto expected = readByTheFramework (file, numFrames);
    const auto read = readAudioFileBytes (file, 256);

    ASSERT_EQ (read.audio.getNumSamples(), numFrames);

    // The assertion inside stops at the first difference; otherwise one wrong conversion could
    // print thousands of messages.
    for (int channel = 0; channel < 2; ++channel)
        for (int frame = 0; frame < numFrames; ++frame)
            ASSERT_EQ (FloatBits::of (read.audio.getSample (channel, frame)),
                       FloatBits::of (expected.getSample (channel, frame)))
                << "channel " << channel << ", frame " << frame;
}

// In each row the byte count is the builder's width divided by 8, and the float flag is set just
// for the 32-bit float builders.
INSTANTIATE_TEST_SUITE_P (
    KnownEncodings, SameAsTheFramework,
    testing::Values (FrameworkCase { "Wav8Bit", stereoWav<1, 8>, 1, false, false },
                     FrameworkCase { "Wav16Bit", stereoWav<1, 16>, 2, false, false },
                     FrameworkCase { "Wav24Bit", stereoWav<1, 24>, 3, false, false },
                     FrameworkCase { "Wav32BitInteger", stereoWav<1, 32>, 4, false, false },
                     FrameworkCase { "Wav32BitFloat", stereoWav<3, 32>, 4, true, false },
                     FrameworkCase { "Aiff8Bit", stereoAiff<8>, 1, false, true },
                     FrameworkCase { "Aiff16Bit", stereoAiff<16>, 2, false, true },
                     FrameworkCase { "Aiff24Bit", stereoAiff<24>, 3, false, true },
                     FrameworkCase { "Aiff32Bit", stereoAiff<32>, 4, false, true },
                     FrameworkCase { "AifcSowt16Bit", stereoSowt<16>, 2, false, false },
                     FrameworkCase { "AifcSowt24Bit", stereoSowt<24>, 3, false, false },
                     FrameworkCase { "AifcFl32", stereoFl32, 4, true, true }),
    [] (const auto& param) { return std::string (param.param.name); });
