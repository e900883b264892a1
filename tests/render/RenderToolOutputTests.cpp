// The tool end to end: what it writes must be what the plug-in's processor makes of the
// same input with the same parameters, through either deliverable.

#include "BuiltPlugins.h"
#include "ProcessorHarness.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    struct Setting
    {
        const char* id;
        float value;
    };

    // The processor run in this process over the same blocks the tool uses.
    juce::AudioBuffer<float> processInProcess (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                               const std::vector<Setting>& settings)
    {
        ProcessorHarness harness (input.getNumChannels(), sampleRate, blockSize);

        for (const auto& setting : settings)
            for (auto* parameter : harness.processor.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                    ranged != nullptr && ranged->getParameterID() == setting.id)
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (setting.value));

        return harness.processed (input, blockSize);
    }

    std::vector<juce::String> setArguments (const std::vector<Setting>& settings)
    {
        std::vector<juce::String> arguments;

        for (const auto& setting : settings)
        {
            arguments.push_back ("--set");
            arguments.push_back (juce::String (setting.id) + "=" + juce::String (setting.value));
        }

        return arguments;
    }

    int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        int differences = 0;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = 0; i < a.getNumSamples(); ++i)
                differences += a.getSample (channel, i) != b.getSample (channel, i) ? 1 : 0;

        return differences;
    }

    struct PluginCase
    {
        const char* name;
        juce::String (*plugin)();
        std::vector<Setting> settings;
    };

    void PrintTo (const PluginCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderedThroughPlugin : public testing::TestWithParam<PluginCase>
    {
    };
}

TEST_P (RenderedThroughPlugin, MatchesTheProcessorBitForBit)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;

    // Not a whole number of blocks: the last one is shorter.
    const auto input = TestSignals::noise (2, 11050, 0.8f);
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, input, sampleRate, 32);

    auto arguments = setArguments (testCase.settings);
    arguments.insert (arguments.end(), { "--plugin", testCase.plugin(), "--format", "float", "--block",
                                         juce::String (blockSize), scratch.path ("in.wav"), scratch.path ("out.wav") });

    const auto result = runRenderTool (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readAudioFile (scratch.file ("out.wav"));
    ASSERT_EQ (shapeOf (rendered), (AudioFileShape { true, 32, 44100.0, 2, 11050 }));

    const auto expected = processInProcess (input, sampleRate, blockSize, testCase.settings);
    EXPECT_EQ (countDifferences (rendered.audio, expected), 0);
    // The settings must have changed the sound, or the comparison proves nothing.
    EXPECT_GT (countDifferences (rendered.audio, processInProcess (input, sampleRate, blockSize, {})), 10000);
}

// The tool finds the exact value asked for where one exists; a processor set in this
// process holds the value its normalised form maps back to. These values map back
// exactly (symmetry=30 would be 30.0000019 here), so both must agree bit for bit.
INSTANTIATE_TEST_SUITE_P (
    Deliverables, RenderedThroughPlugin,
    testing::Values (
        PluginCase { "Vst3LegacyFilters", builtVst3, { { "drive", 12.0f }, { "drive2", 3.125f }, { "tone", 250.0f }, { "tonepost", 5000.0f }, { "mix", 75.0f } } },
        PluginCase { "Vst3ButterworthAndGains", builtVst3, { { "filtermode", 2.0f }, { "gainin", -12.5f }, { "gainout", 3.125f }, { "symmetry", 25.0f }, { "drive", 28.125f } } },
        PluginCase { "Vst2FirstOrderFilters", builtVst2, { { "filtermode", 1.0f }, { "drive", 12.0f }, { "tone", 1000.0f }, { "mix", 100.0f } } },
        // The ends of the ranges exactly, not a value a display text merely rounds to.
        PluginCase { "Vst3RangeEnds", builtVst3, { { "mix", 0.0f }, { "symmetry", 0.0f }, { "drive", 0.0f }, { "gainout", 50.0f } } },
        PluginCase { "Vst2RangeEnds", builtVst2, { { "mix", 100.0f }, { "symmetry", 0.0f }, { "drive", 0.0f }, { "drive2", 50.0f }, { "gainin", -50.0f } } }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (RenderTool, ReadsAiffAndWritesTheChosenSampleFormat)
{
    ScratchFolder scratch;
    const auto input = TestSignals::noise (1, 4000, 0.8f);
    writeAudioFile (scratch.file ("mono.aiff"), FileType::aiff, input, 22050.0, 16);

    const auto result = runRenderTool ({ "--format", "24", "--set", "drive=6", scratch.path ("mono.aiff"),
                                         scratch.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readAudioFile (scratch.file ("out.wav"));
    EXPECT_EQ (shapeOf (rendered), (AudioFileShape { false, 24, 22050.0, 1, 4000 }));
}

TEST (RenderTool, WithoutInputRendersTheDemonstrationWithProgressLines)
{
    ScratchFolder scratch;
    const auto result = runRenderTool ({ scratch.path ("demo.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = readAudioFile (scratch.file ("demo.wav"));
    EXPECT_EQ (shapeOf (rendered), (AudioFileShape { false, 24, 48000.0, 2, 288000 }));
    EXPECT_GT (rendered.audio.getMagnitude (0, rendered.audio.getNumSamples()), 0.1f);

    // stderr is a pipe here, so the progress comes as plain lines.
    EXPECT_NE (result.output.find ("Rendering: 50% of 6.0 s\n"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("Rendering: 100% of 6.0 s\n"), std::string::npos) << result.output;
    EXPECT_EQ (result.output.find ("\r"), std::string::npos);
}

TEST (RenderTool, OnATerminalDrawsAProgressBarInPlace)
{
    ScratchFolder scratch;
    const auto result = runRenderToolOnTerminal ({ scratch.path ("demo.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_NE (result.output.find ("\rRendering [####################....................]  50%"), std::string::npos)
        << result.output;
    EXPECT_NE (result.output.find ("\rRendering [########################################] 100%"), std::string::npos)
        << result.output;
    EXPECT_EQ (result.output.find ("Rendering: "), std::string::npos);
}

TEST (RenderTool, ShortInputsRenderWithoutProgress)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 4800, 0.8f), 48000.0, 24);

    const auto result = runRenderTool ({ scratch.path ("in.wav"), scratch.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (result.output.find ("Rendering"), std::string::npos) << result.output;
}
