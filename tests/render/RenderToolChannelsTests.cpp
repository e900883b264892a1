// A file of more than two channels goes through one instance of the plug-in per pair of
// channels, an odd last channel through one of its own: each channel comes out exactly as
// the mono render of it, through every format, with settings from --set or --state.

#include "BuiltPlugins.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    struct ChannelsCase
    {
        const char* name;
        int numChannels;
        // The channels whose mono renders are compared: all of a small file, some of a wide one.
        std::vector<int> checked;
    };

    void PrintTo (const ChannelsCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    constexpr int numFrames = 3000;

    juce::AudioBuffer<float> channelOf (const juce::AudioBuffer<float>& audio, int channel)
    {
        juce::AudioBuffer<float> mono (1, audio.getNumSamples());
        mono.copyFrom (0, 0, audio, channel, 0, audio.getNumSamples());
        return mono;
    }

    // Renders the channels of `input` and each checked channel alone, with these arguments,
    // and expects every checked channel of the wide render to be its mono render.
    void expectEachChannelAsItsMonoRender (const std::vector<juce::String>& arguments, int numChannels,
                                           const std::vector<int>& checked, const ScratchFolder& scratch)
    {
        const auto input = TestSignals::noise (numChannels, numFrames, 0.8f, 7);
        writeAudioFile (scratch.file ("in.wav"), FileType::wav, input, 48000.0, 32);

        auto wide = arguments;
        wide.insert (wide.end(), { scratch.path ("in.wav"), scratch.path ("out.wav") });
        const auto result = runRenderTool (wide);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto output = readAudioFile (scratch.file ("out.wav"));
        ASSERT_EQ (shapeOf (output), (AudioFileShape { true, 32, 48000.0, numChannels, numFrames }));

        for (const auto channel : checked)
        {
            const auto name = "channel-" + juce::String (channel);
            writeAudioFile (scratch.file (name + ".wav"), FileType::wav, channelOf (input, channel), 48000.0, 32);
            auto mono = arguments;
            mono.insert (mono.end(), { scratch.path (name + ".wav"), scratch.path (name + "-out.wav") });
            ASSERT_EQ (runRenderTool (mono).exitCode, 0) << name;
            const auto alone = readAudioFile (scratch.file (name + "-out.wav"));
            int differing = 0;

            for (int frame = 0; frame < numFrames; ++frame)
                differing += output.audio.getSample (channel, frame) != alone.audio.getSample (0, frame) ? 1 : 0;

            EXPECT_EQ (differing, 0) << name;
        }

        // The settings did something: the render is not its input.
        EXPECT_NE (output.audio.getSample (numChannels - 1, numFrames / 2), input.getSample (numChannels - 1, numFrames / 2));
    }

    const std::vector<juce::String> settings { "--set", "drive=12", "--set", "filtermode=2", "--set", "tone=300",
                                               "--format", "float", "--block", "300" };

    class RenderToolChannels : public testing::TestWithParam<std::tuple<BuiltDeliverable, ChannelsCase>>
    {
    };
}

TEST_P (RenderToolChannels, RendersEachChannelAsItsMonoRender)
{
    const auto& [plugin, testCase] = GetParam();
    ScratchFolder scratch;
    auto arguments = settings;
    arguments.insert (arguments.end(), { "--plugin", plugin.path() });
    expectEachChannelAsItsMonoRender (arguments, testCase.numChannels, testCase.checked, scratch);
}

INSTANTIATE_TEST_SUITE_P (
    FormatsAndCounts, RenderToolChannels,
    testing::Combine (testing::ValuesIn (builtPluginFormats()),
                      testing::Values (ChannelsCase { "Three", 3, { 0, 1, 2 } }, ChannelsCase { "Six", 6, { 0, 1, 2, 3, 4, 5 } },
                                       ChannelsCase { "SixtyFour", 64, { 0, 1, 34, 63 } })),
    [] (const auto& param) { return std::string (std::get<0> (param.param).name) + std::get<1> (param.param).name; });

// Every instance gets the state, not only the first.
TEST (RenderToolChannels, GivesEveryInstanceTheState)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("stereo.wav"), FileType::wav, TestSignals::noise (2, 500, 0.5f), 48000.0, 24);
    auto saving = settings;
    saving.insert (saving.end(), { "--save-state", scratch.path ("settings.state"), scratch.path ("stereo.wav"),
                                   scratch.path ("stereo-out.wav") });
    ASSERT_EQ (runRenderTool (saving).exitCode, 0);

    expectEachChannelAsItsMonoRender ({ "--state", scratch.path ("settings.state"), "--format", "float", "--block", "300" }, 5,
                                      { 0, 2, 4 }, scratch);
}
