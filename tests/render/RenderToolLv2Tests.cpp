// The tool hosts the LV2 bundle as it hosts the VST3: the same settings, set directly or
// through a state saved in either format, render the same bytes, in stereo and in mono.

#include "BuiltPlugins.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    const std::vector<juce::String> settings { "--set", "drive=12", "--set", "filtermode=2", "--set", "tone=300",
                                               "--set", "mix=75", "--set", "gainout=-6.5" };

    // How the render gets its settings: "set" directly, or from a state saved through the
    // named deliverable ("Vst3" or "Lv2") with those settings.
    struct Lv2Case
    {
        const char* name;
        const char* settingsFrom;
    };

    void PrintTo (const Lv2Case& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolHostingLv2 : public testing::TestWithParam<Lv2Case>
    {
    };

    juce::String deliverable (const juce::String& name)
    {
        return name == "Lv2" ? juce::String (KRELLFORM_BUILT_LV2) : builtVst3();
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
}

TEST_P (RenderToolHostingLv2, RendersLikeTheVst3)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 6000, 0.8f), 44100.0, 32);
    std::vector<juce::String> settingsArguments = settings;

    if (juce::String (testCase.settingsFrom) != "set")
    {
        auto saving = settings;
        saving.insert (saving.end(), { "--plugin", deliverable (testCase.settingsFrom), "--save-state",
                                       scratch.path ("saved.state"), scratch.path ("in.wav"), scratch.path ("unused.wav") });
        ASSERT_EQ (runRenderTool (saving).exitCode, 0);
        settingsArguments = { "--state", scratch.path ("saved.state") };
    }

    for (const auto* format : { "Vst3", "Lv2" })
    {
        auto arguments = settingsArguments;
        arguments.insert (arguments.end(), { "--plugin", deliverable (format), "--format", "float", "--block", "300",
                                             scratch.path ("in.wav"), scratch.path (juce::String (format) + ".wav") });
        const auto result = runRenderTool (arguments);
        ASSERT_EQ (result.exitCode, 0) << format << ": " << result.output;
    }

    ASSERT_EQ (runRenderTool ({ "--format", "float", "--block", "300", scratch.path ("in.wav"), scratch.path ("plain.wav") })
                   .exitCode,
               0);

    EXPECT_TRUE (bytesOf (scratch.file ("Lv2.wav")) == bytesOf (scratch.file ("Vst3.wav")));
    EXPECT_FALSE (bytesOf (scratch.file ("plain.wav")) == bytesOf (scratch.file ("Vst3.wav")));
}

INSTANTIATE_TEST_SUITE_P (Settings, RenderToolHostingLv2,
                          testing::Values (Lv2Case { "SetDirectly", "set" }, Lv2Case { "FromVst3State", "Vst3" },
                                           Lv2Case { "FromLv2State", "Lv2" }),
                          [] (const auto& param) { return std::string (param.param.name); });

// The bundle's ports are stereo: a mono file goes in on both and comes back from one,
// which is exactly the VST3's mono render, the last, shorter block included.
TEST (RenderToolHostingLv2, RendersMonoLikeTheVst3)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("mono.wav"), FileType::wav, TestSignals::noise (1, 6001, 0.8f), 48000.0, 24);

    for (const auto* format : { "Vst3", "Lv2" })
    {
        auto arguments = settings;
        arguments.insert (arguments.end(), { "--plugin", deliverable (format), "--format", "float", "--block", "300",
                                             scratch.path ("mono.wav"), scratch.path (juce::String (format) + ".wav") });
        const auto result = runRenderTool (arguments);
        ASSERT_EQ (result.exitCode, 0) << format << ": " << result.output;
    }

    EXPECT_EQ (shapeOf (readAudioFile (scratch.file ("Lv2.wav"))), (AudioFileShape { true, 32, 48000.0, 1, 6001 }));
    EXPECT_TRUE (bytesOf (scratch.file ("Lv2.wav")) == bytesOf (scratch.file ("Vst3.wav")));
}

TEST (RenderToolHostingLv2, InfoNamesTheFormatAndTheValues)
{
    const auto result = runRenderTool ({ "--info", "--plugin", KRELLFORM_BUILT_LV2, "--set", "drive=12" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("Format:       LV2\n"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("File:         urn:tarnwicksound:krellform\n"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("drive        Drive         0 to 50 dB          12 dB\n"), std::string::npos) << result.output;
}

// The LV2 host sends an integer as the whole number it shows, cut from the value it holds;
// numbers whose conversion lands just below them (7 Hz, 44 Hz) still arrive as set.
TEST (RenderToolHostingLv2, WholeNumbersArriveAsSet)
{
    const auto result = runRenderTool ({ "--info", "--plugin", KRELLFORM_BUILT_LV2, "--set", "tone=7", "--set", "tonepost=44" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("tone         Tone          0 to 20000 Hz       7 Hz\n"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("tonepost     Tone Post     1 to 20000 Hz       44 Hz\n"), std::string::npos) << result.output;
}
