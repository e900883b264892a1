// A state file nested a million elements deep is refused like any other damaged state:
// reading it must not run the tool out of stack.

#include "RenderToolRun.h"
#include "StateBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int levels = 1000000;

    juce::String nested (const juce::String& outerTag)
    {
        juce::MemoryOutputStream text;
        text << "<" << outerTag << ">";

        for (int i = 0; i < levels; ++i)
            text << "<a>";

        for (int i = 0; i < levels; ++i)
            text << "</a>";

        text << "</" << outerTag << ">";
        return text.toString();
    }

    // The deep document as the plug-in's bare block, or as the VST3 host's envelope.
    class RenderToolDeepState : public testing::TestWithParam<const char*>
    {
    };
}

TEST_P (RenderToolDeepState, IsRefusedWithoutCrashing)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);
    const auto block = StateBlocks::of (StateEnvelope::around (nested (GetParam()).toStdString()));
    scratch.file ("deep.state").replaceWithData (block.getData(), block.getSize());

    const auto result = runRenderTool ({ "--state", scratch.path ("deep.state"), scratch.path ("in.wav"),
                                         scratch.path ("out.wav") });

    EXPECT_EQ (result.exitCode, 1) << result.output.substr (0, 2000);
    const auto message = "cannot use state file " + scratch.path ("deep.state").toStdString() + ": its text is not XML";
    EXPECT_NE (result.output.find (message), std::string::npos) << result.output.substr (0, 2000);
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "deep.state", "in.wav" }));
}

INSTANTIATE_TEST_SUITE_P (Envelopes, RenderToolDeepState, testing::Values ("root", "VST3PluginState"),
                          [] (const auto& param) { return std::string (param.param); });
