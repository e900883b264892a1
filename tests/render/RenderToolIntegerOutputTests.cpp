// Integer output: each sample rounded to the nearest step and clipped to the integer
// range, so that a unity render gives integer input back exactly at as many bits or
// more; TPDF dither only when asked for. The file around the samples is the one the
// framework's WAV writer makes.

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

namespace
{
    // Mix 0 at 0 dB gains: the plug-in hands its input on untouched.
    const std::vector<juce::String> unity { "--set", "mix=0", "--set", "gainin=0", "--set", "gainout=0" };

    std::vector<juce::String> unityRender (const juce::String& format, const juce::File& input, const juce::File& output)
    {
        auto arguments = unity;
        arguments.insert (arguments.end(), { "--format", format, input.getFullPathName(), output.getFullPathName() });
        return arguments;
    }

    // Both ends of the range, the codes around zero and half scale (where a truncating
    // writer lost a step), then random codes over the whole range; the second channel
    // runs backwards, so both see every kind.
    IntegerSamples edgesAndNoise (int bits, int numChannels)
    {
        const auto top = (1 << (bits - 1)) - 1, bottom = -top - 1, half = 1 << (bits - 2);
        std::vector<int> codes { bottom, bottom + 1, -half - 1, -half, -half + 1, -2, -1, 0, 1, 2, half - 1, half, half + 1, top - 1, top };
        std::mt19937 generator (7);
        std::uniform_int_distribution<int> anyCode (bottom, top);

        while (codes.size() < 3001)
            codes.push_back (anyCode (generator));

        IntegerSamples samples { codes };

        if (numChannels == 2)
            samples.emplace_back (codes.rbegin(), codes.rend());

        return samples;
    }

    struct UnityCase
    {
        const char* name;
        FileType type;
        int inputBits;
        const char* format;
        int outputBits;
        int numChannels;
    };

    void PrintTo (const UnityCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class UnityRender : public testing::TestWithParam<UnityCase>
    {
    };

    // Shifted up from inputBits to outputBits, as a lossless conversion does.
    IntegerSamples widened (IntegerSamples samples, int inputBits, int outputBits)
    {
        for (auto& channel : samples)
            for (auto& sample : channel)
                sample *= 1 << (outputBits - inputBits);

        return samples;
    }
}

TEST_P (UnityRender, GivesBackEveryIntegerSampleExactly)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    const auto input = edgesAndNoise (testCase.inputBits, testCase.numChannels);
    writeIntegerAudioFile (scratch.file ("in"), testCase.type, input, 44100.0, testCase.inputBits);

    const auto result = runRenderTool (unityRender (testCase.format, scratch.file ("in"), scratch.file ("out.wav")));
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readAudioFile (scratch.file ("out.wav"));
    ASSERT_EQ (shapeOf (rendered), (AudioFileShape { false, static_cast<unsigned int> (testCase.outputBits), 44100.0,
                                                     testCase.numChannels, static_cast<int> (input[0].size()) }));

    // The null test: rendered less input is zero everywhere.
    const auto expected = widened (input, testCase.inputBits, testCase.outputBits);
    const auto output = readIntegerSamples (scratch.file ("out.wav"));

    for (size_t channel = 0; channel < expected.size(); ++channel)
        for (size_t i = 0; i < expected[channel].size(); ++i)
            ASSERT_EQ (output[channel][i], expected[channel][i]) << "channel " << channel << ", frame " << i;
}

INSTANTIATE_TEST_SUITE_P (
    AtAsManyBitsOrMore, UnityRender,
    testing::Values (
        UnityCase { "Wav24To24Stereo", FileType::wav, 24, "24", 24, 2 },
        UnityCase { "Wav16To24Mono", FileType::wav, 16, "24", 24, 1 },
        UnityCase { "Wav16To16Stereo", FileType::wav, 16, "16", 16, 2 },
        UnityCase { "Wav8To16Mono", FileType::wav, 8, "16", 16, 1 },
        UnityCase { "Wav8To24Stereo", FileType::wav, 8, "24", 24, 2 },
        UnityCase { "Aiff24To24Mono", FileType::aiff, 24, "24", 24, 1 },
        UnityCase { "Aiff16To24Stereo", FileType::aiff, 16, "24", 24, 2 },
        UnityCase { "Aiff8To16Stereo", FileType::aiff, 8, "16", 16, 2 }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    struct RoundingCase
    {
        const char* name;
        double sample;
        int code;
    };

    // Values between steps and beyond full scale, with the code each must become at this
    // many bits.
    std::vector<RoundingCase> roundingCases (int bits)
    {
        const auto step = std::ldexp (1.0, 1 - bits);
        const auto top = (1 << (bits - 1)) - 1, bottom = -top - 1, half = 1 << (bits - 2);

        return {
            { "zero", 0.0, 0 },
            { "tiny negative", -1.0e-30, 0 },
            { "tiny positive", 1.0e-30, 0 },
            { "just under half a step", 0.49 * step, 0 },
            { "half a step", 0.5 * step, 1 },
            { "minus half a step", -0.5 * step, -1 },
            { "just over minus half a step", -0.49 * step, 0 },
            { "two and a half steps", 2.5 * step, 3 },
            { "minus two and a half steps", -2.5 * step, -3 },
            { "just over a step", 1.25 * step, 1 },
            { "half scale", 0.5, half },
            { "half scale less a third of a step", 0.5 - step / 3, half },
            { "minus half scale", -0.5, -half },
            { "the top code", top * step, top },
            { "full scale", 1.0, top },
            { "minus full scale", -1.0, bottom },
            { "above full scale", 1.5, top },
            { "far below full scale", -4.0, bottom },
        };
    }

    class IntegerRounding : public testing::TestWithParam<int>
    {
    };
}

TEST_P (IntegerRounding, RoundsToTheNearestStepAndClipsBothEnds)
{
    const auto bits = GetParam();
    const auto cases = roundingCases (bits);
    ScratchFolder scratch;

    juce::AudioBuffer<float> input (1, static_cast<int> (cases.size()));

    for (size_t i = 0; i < cases.size(); ++i)
        input.setSample (0, static_cast<int> (i), static_cast<float> (cases[i].sample));

    writeAudioFile (scratch.file ("in.wav"), FileType::wav, input, 48000.0, 32);

    const auto result = runRenderTool (unityRender (juce::String (bits), scratch.file ("in.wav"), scratch.file ("out.wav")));
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto output = readIntegerSamples (scratch.file ("out.wav"));
    ASSERT_EQ (output.size(), 1u);
    ASSERT_EQ (output[0].size(), cases.size());

    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (output[0][i], cases[i].code) << cases[i].name;
}

INSTANTIATE_TEST_SUITE_P (Bits, IntegerRounding, testing::Values (16, 24),
                          [] (const auto& param) { return std::to_string (param.param) + "Bit"; });

namespace
{
    class Dither : public testing::TestWithParam<int>
    {
    };
}

// A steady quarter step rounds to silence without dither. Dithered, each sample is one
// of the three codes around it, and on average the quarter step is there.
TEST_P (Dither, ShowsWhatLiesBetweenStepsAndRepeats)
{
    const auto bits = GetParam();
    ScratchFolder scratch;
    constexpr int numFrames = 20000;
    const auto quarterStep = std::ldexp (0.25, 1 - bits);
    writeAudioFile (scratch.file ("in.wav"), FileType::wav,
                    TestSignals::constant (2, numFrames, static_cast<float> (quarterStep)), 48000.0, 32);

    for (const auto* name : { "out.wav", "again.wav" })
    {
        auto arguments = unityRender (juce::String (bits), scratch.file ("in.wav"), scratch.file (name));
        arguments.insert (arguments.begin(), "--dither");
        const auto result = runRenderTool (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_NE (result.output.find (std::to_string (bits) + "-bit, dithered)"), std::string::npos) << result.output;
    }

    EXPECT_TRUE (scratch.file ("out.wav").hasIdenticalContentTo (scratch.file ("again.wav")));

    const auto output = readIntegerSamples (scratch.file ("out.wav"));
    std::set<int> codes;
    double sum = 0.0;

    for (const auto& channel : output)
        for (const auto code : channel)
        {
            codes.insert (code);
            sum += code;
        }

    EXPECT_EQ (codes, (std::set<int> { -1, 0, 1 }));
    EXPECT_NEAR (sum / (2 * numFrames), 0.25, 0.02);
}

INSTANTIATE_TEST_SUITE_P (Bits, Dither, testing::Values (16, 24),
                          [] (const auto& param) { return std::to_string (param.param) + "Bit"; });

namespace
{
    struct FileCase
    {
        const char* name;
        const char* format;
        int bits;
        int numChannels;
    };

    void PrintTo (const FileCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class OutputWav : public testing::TestWithParam<FileCase>
    {
    };
}

// Byte for byte, so that the header is right and float output stays as it always was.
TEST_P (OutputWav, IsWhatTheFrameworkWriterMakesOfItsSamples)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    // An odd number of frames: mono 24-bit samples need a pad byte.
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (testCase.numChannels, 3001, 0.8f),
                    22050.0, 24);

    const auto result = runRenderTool ({ "--set", "drive=12", "--format", testCase.format, scratch.path ("in.wav"),
                                         scratch.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::MemoryBlock written;
    ASSERT_TRUE (scratch.file ("out.wav").loadFileAsData (written));
    EXPECT_TRUE (written == wavBytesOf (readIntegerSamples (scratch.file ("out.wav")), 22050.0, testCase.bits))
        << written.getSize() << " bytes";
}

INSTANTIATE_TEST_SUITE_P (
    Formats, OutputWav,
    testing::Values (
        FileCase { "Mono24", "24", 24, 1 },
        FileCase { "Stereo24", "24", 24, 2 },
        FileCase { "Mono16", "16", 16, 1 },
        FileCase { "MonoFloat", "float", 32, 1 },
        FileCase { "StereoFloat", "float", 32, 2 }),
    [] (const auto& param) { return std::string (param.param.name); });
