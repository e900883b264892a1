// A run that would write over a file it reads, or write both outputs into one file,
// is refused before any work, whatever names lead to the files: everything stays as
// it was.

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // "@" stands for the scratch folder, which holds in.wav, settings.state, out/old.wav and
    // these other names: inlink.wav and outlink (symbolic links to in.wav and out), in.hard
    // (a hard link to in.wav) and statelink (a link to settings.state).
    struct ClashCase
    {
        const char* name;
        std::vector<juce::String> arguments;
        const char* message;
    };

    void PrintTo (const ClashCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolRefusesClash : public testing::TestWithParam<ClashCase>
    {
    };
}

TEST_P (RenderToolRefusesClash, BeforeTouchingAnything)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);
    scratch.file ("settings.state").replaceWithText ("a state");
    scratch.file ("out").createDirectory();
    writeAudioFile (scratch.file ("out/old.wav"), FileType::wav, TestSignals::noise (1, 500, 0.5f), 44100.0, 16);
    ASSERT_TRUE (scratch.file ("in.wav").createSymbolicLink (scratch.file ("inlink.wav"), false));
    ASSERT_TRUE (scratch.file ("out").createSymbolicLink (scratch.file ("outlink"), false));
    ASSERT_TRUE (scratch.file ("settings.state").createSymbolicLink (scratch.file ("statelink"), false));
    ASSERT_EQ (link (scratch.path ("in.wav").toRawUTF8(), scratch.path ("in.hard").toRawUTF8()), 0);
    const auto before = scratch.snapshot();

    std::vector<juce::String> arguments;

    for (const auto& argument : testCase.arguments)
        arguments.push_back (scratch.expanded (argument));

    const auto result = runRenderTool (arguments);

    EXPECT_EQ (result.exitCode, 2) << result.output;
    const auto message = scratch.expanded (testCase.message).toStdString();
    EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;
    EXPECT_TRUE (scratch.snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P (
    SameFileUnderOtherNames, RenderToolRefusesClash,
    testing::Values (
        ClashCase { "OutputThroughLinkedFolder", { "@/out/old.wav", "@/outlink/old.wav" }, "the output file would overwrite the input file @/out/old.wav (@/outlink/old.wav is the same file)" },
        ClashCase { "InputNamedByLink", { "@/inlink.wav", "@/in.wav" }, "the output file would overwrite the input file @/inlink.wav" },
        ClashCase { "OutputIsLinkToInput", { "@/in.wav", "@/inlink.wav" }, "the output file would overwrite the input file @/in.wav" },
        ClashCase { "OutputIsHardLinkToInput", { "@/in.wav", "@/in.hard" }, "the output file would overwrite the input file @/in.wav" },
        ClashCase { "OutputSpelledWithDots", { "@/in.wav", "@/out/../in.wav" }, "the output file would overwrite the input file @/in.wav" },
        ClashCase { "SavedStateOverInput", { "--save-state", "@/in.hard", "@/in.wav", "@/new.wav" }, "the state output would overwrite the input file @/in.wav" },
        ClashCase { "SavedStateOverNewOutput", { "--save-state", "@/outlink/new.wav", "@/in.wav", "@/out/new.wav" }, "the state output would overwrite the output file @/out/new.wav" },
        ClashCase { "SavedStateOverLoadedState", { "--state", "@/settings.state", "--save-state", "@/statelink", "@/in.wav", "@/new.wav" }, "the state output would overwrite the state file @/settings.state" },
        ClashCase { "OutputOverLoadedState", { "--state", "@/statelink", "@/in.wav", "@/settings.state" }, "the output file would overwrite the state file @/statelink" },
        ClashCase { "DemonstrationOutputOverLoadedState", { "--state", "@/settings.state", "@/statelink" }, "refusing to replace @/statelink with the demonstration signal" }),
    [] (const auto& param) { return std::string (param.param.name); });

// A single name is the demonstration's output, and a user who forgot the output's name
// gave the recording: an existing file, by whatever name, is never replaced by it.
INSTANTIATE_TEST_SUITE_P (
    DemonstrationOverAFile, RenderToolRefusesClash,
    testing::Values (
        ClashCase { "Recording", { "@/in.wav" }, "refusing to replace @/in.wav with the demonstration signal. To render it: krellform-render [options] @/in.wav OUTPUT.wav; for the demonstration, name a file that does not exist yet: krellform-render [options] NEW.wav" },
        ClashCase { "ThroughLink", { "@/inlink.wav" }, "refusing to replace @/inlink.wav with the demonstration signal" },
        ClashCase { "ThroughLinkedFolder", { "--set", "drive=12", "@/outlink/old.wav" }, "refusing to replace @/outlink/old.wav with the demonstration signal" },
        ClashCase { "WithPlotAndState", { "--plot", "@/new.png", "--save-state", "@/new.state", "@/in.hard" }, "refusing to replace @/in.hard with the demonstration signal" }),
    [] (const auto& param) { return std::string (param.param.name); });

// The picture under other names for the files it would write over.
INSTANTIATE_TEST_SUITE_P (
    PlotOverOtherFiles, RenderToolRefusesClash,
    testing::Values (
        ClashCase { "OverInputThroughLink", { "--plot", "@/inlink.wav", "@/in.wav", "@/out/new.wav" }, "the plot would overwrite the input file @/in.wav (@/inlink.wav is the same file)" },
        ClashCase { "OverNewOutput", { "--plot", "@/outlink/new.wav", "@/in.wav", "@/out/new.wav" }, "the plot would overwrite the output file @/out/new.wav" },
        ClashCase { "OverSavedState", { "--save-state", "@/out/s.png", "--plot", "@/outlink/s.png", "@/in.wav", "@/out/new.wav" }, "the plot would overwrite the state output @/out/s.png" },
        ClashCase { "AloneOverLoadedState", { "--state", "@/settings.state", "--plot", "@/statelink" }, "the plot would overwrite the state file @/settings.state" }),
    [] (const auto& param) { return std::string (param.param.name); });
