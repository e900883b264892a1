// --quality through each built format: the render lines up with its input whatever
// latency the quality brings, and is the processor's own output with that latency taken out.

#include "BuiltPlugins.h"
#include "ParameterSet.h"
#include "ProcessorHarness.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // Used both for the file given to the tool and for the in-process harness, since the exact
    // comparison below needs the two to run alike.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    // Drive is fixed at 12 here, so a test comparing with the processor must set the same. A float
    // output file keeps integer rounding out of the exact comparisons.
    juce::AudioBuffer<float> renderedThrough (const BuiltDeliverable& deliverable, const char* quality, float mix,
                                              const juce::AudioBuffer<float>& input)
    {
        ScratchFolder scratch;
        writeAudioFile (scratch.file ("in.wav"), FileType::wav, input, sampleRate, 32);
        const auto result = runRenderTool ({ "--plugin", deliverable.path(), "--quality", quality, "--set", "mix=" + juce::String (mix),
                                             "--set", "drive=12", "--format", "float", "--block", juce::String (blockSize),
                                             scratch.path ("in.wav"), scratch.path ("out.wav") });
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readAudioFile (scratch.file ("out.wav")).audio;
    }

    class RenderToolQuality : public testing::TestWithParam<BuiltDeliverable>
    {
    };
}

// At mix 0 the output is the dry input alone, so any delay left in the render shows as a
// difference; a click shows it plainly.
TEST_P (RenderToolQuality, DryClickComesOutAtItsOwnFrame)
{
    juce::AudioBuffer<float> click (2, 5000);
    click.clear();
    click.setSample (0, 3000, 0.5f);
    click.setSample (1, 3000, -0.25f);

    // A render one frame late would hold 0 at frame 3000 and 0.5 at 3001. The channels carry
    // different values, so swapping them shows as well.
    for (const auto* quality : { "legacy", "high" })
    {
        const auto rendered = renderedThrough (GetParam(), quality, 0.0f, click);
        // Checked before the loop, which reads the render up to the click's length.
        ASSERT_EQ (rendered.getNumSamples(), click.getNumSamples()) << quality;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < click.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (channel, i), click.getSample (channel, i)) << quality << ", frame " << i;
    }
}

TEST_P (RenderToolQuality, HighIsTheProcessorsOutputWithoutItsLatency)
{
    const auto input = TestSignals::noise (2, 7000, 0.8f);
    const auto rendered = renderedThrough (GetParam(), "high", 70.0f, input);

    ProcessorHarness harness (2, sampleRate, blockSize);
    floatParameterOf (harness.processor, ParameterIndex::mix) = 70.0f;
    floatParameterOf (harness.processor, ParameterIndex::drive) = 12.0f;
    harness.processor.setQuality (Quality::high);
    // Read after setQuality, as the latency depends on the quality. At zero the test would show
    // nothing about taking it out.
    const auto latency = harness.processor.getLatencySamples();
    ASSERT_GT (latency, 0);

    // The silent frames at the end push the last of the input through the delay. With a latency of
    // 10, 7000 frames become 7010, and rendered frames 0 to 6999 are compared with processed
    // frames 10 to 7009.
    juce::AudioBuffer<float> padded (2, input.getNumSamples() + latency);
    padded.clear();
    for (int channel = 0; channel < 2; ++channel)
        padded.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    // Works in place: from here on padded holds the processor's output, still late by the latency.
    harness.process (padded, blockSize);

    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (channel, i), padded.getSample (channel, i + latency)) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P (BuiltDeliverables, RenderToolQuality, testing::ValuesIn (builtPluginFormats()),
                          [] (const auto& instance) { return std::string (instance.param.name); });
