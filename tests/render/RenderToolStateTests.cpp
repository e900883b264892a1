// --save-state writes the hosted plug-in's state; --state with that file brings back the
// same sound without any --set.

#include "HostedPlugin.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
// Which deliverable the tool hosts, by format name.
class StateRoundTrip : public testing::TestWithParam<const char*>
{
protected:
    juce::String plugin() const
    {
        return juce::String (GetParam()) == "Vst3" ? HostedPlugin::builtVst3() : HostedPlugin::builtVst2();
    }
};
}

TEST_P (StateRoundTrip, SavedStateRendersLikeTheSettingsItCameFrom)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 4410, 0.8f), 44100.0, 32);
    const auto plugin = this->plugin();

    const auto saving = runRenderTool ({ "--plugin", plugin, "--format", "float", "--set", "drive=18", "--set",
                                         "filtermode=1", "--set", "tonepost=3000", "--save-state",
                                         scratch.path ("settings.state"), scratch.path ("in.wav"),
                                         scratch.path ("set.wav") });
    ASSERT_EQ (saving.exitCode, 0) << saving.output;

    const auto loading = runRenderTool ({ "--plugin", plugin, "--format", "float", "--state",
                                          scratch.path ("settings.state"), scratch.path ("in.wav"),
                                          scratch.path ("loaded.wav") });
    ASSERT_EQ (loading.exitCode, 0) << loading.output;

    const auto plain = runRenderTool ({ "--plugin", plugin, "--format", "float", scratch.path ("in.wav"),
                                        scratch.path ("plain.wav") });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;

    juce::MemoryBlock set, loaded, defaults;
    ASSERT_TRUE (scratch.file ("set.wav").loadFileAsData (set));
    ASSERT_TRUE (scratch.file ("loaded.wav").loadFileAsData (loaded));
    ASSERT_TRUE (scratch.file ("plain.wav").loadFileAsData (defaults));
    EXPECT_TRUE (loaded == set);
    EXPECT_FALSE (defaults == set);
}

INSTANTIATE_TEST_SUITE_P (Deliverables, StateRoundTrip, testing::Values ("Vst3", "Vst2"),
                          [] (const auto& param) { return std::string (param.param); });
