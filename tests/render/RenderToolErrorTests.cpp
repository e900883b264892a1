// Bad input: a message naming the bad file or value, a non-zero exit, and no output
// file, not even a partial or temporary one.

#include "BuiltPlugins.h"
#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    // In arguments and messages, "@" stands for the test's scratch folder. The folder holds
    // in.wav (a short stereo WAV), notes.wav (text) and the plug-ins' paths are spelled out.
    struct ErrorCase
    {
        const char* name;
        std::vector<juce::String> arguments;
        int exitCode;
        const char* message;
    };

    void PrintTo (const ErrorCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolRejects : public testing::TestWithParam<ErrorCase>
    {
    };

    const juce::String vst2Plugin = "VST2";
}

TEST_P (RenderToolRejects, WithMessageAndWithoutOutput)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);
    scratch.file ("notes.wav").replaceWithText ("not audio");
    scratch.file ("folder").createDirectory();

    std::vector<juce::String> arguments;

    for (const auto& argument : testCase.arguments)
        arguments.push_back (argument == vst2Plugin ? builtVst2() : scratch.expanded (argument));

    const auto result = runRenderTool (arguments);

    EXPECT_EQ (result.exitCode, testCase.exitCode) << result.output;
    const auto message = scratch.expanded (testCase.message).toStdString();
    EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "folder", "in.wav", "notes.wav" }));
}

INSTANTIATE_TEST_SUITE_P (
    BadInput, RenderToolRejects,
    testing::Values (
        ErrorCase { "MissingInput", { "@/missing.wav", "@/out.wav" }, 1, "input file not found: @/missing.wav" },
        ErrorCase { "InputIsAFolder", { "@/folder", "@/out.wav" }, 1, "cannot read input file @/folder: it is a directory" },
        ErrorCase { "InputNotAudio", { "@/notes.wav", "@/out.wav" }, 1, "unsupported audio format in @/notes.wav" },
        ErrorCase { "UnknownParameter", { "--set", "loudness=3", "@/in.wav", "@/out.wav" }, 2, "unknown parameter ID 'loudness'" },
        ErrorCase { "UnknownParameterVst2", { "--plugin", "VST2", "--set", "Drive=3", "@/in.wav", "@/out.wav" }, 2, "unknown parameter ID 'Drive'" },
        ErrorCase { "AboveRange", { "--set", "drive=50.5", "@/in.wav", "@/out.wav" }, 2, "value '50.5' for 'drive' is outside its range 0 to 50" },
        ErrorCase { "BelowRange", { "--set", "tonepost=0", "@/in.wav", "@/out.wav" }, 2, "value '0' for 'tonepost' is outside its range 1 to 20000" },
        ErrorCase { "BelowRangeVst2", { "--plugin", "VST2", "--set", "gainin=-51", "@/in.wav", "@/out.wav" }, 2, "value '-51' for 'gainin' is outside its range -50 to 50" },
        ErrorCase { "BetweenSteps", { "--set", "filtermode=1.5", "@/in.wav", "@/out.wav" }, 2, "value '1.5' is not one 'filtermode' can take" },
        ErrorCase { "NotANumber", { "--set", "mix=loud", "@/in.wav", "@/out.wav" }, 2, "value 'loud' for 'mix' is not a number" },
        ErrorCase { "SetWithoutValue", { "--set", "mix", "@/in.wav", "@/out.wav" }, 2, "--set expects ID=VALUE, got 'mix'" },
        ErrorCase { "MissingPlugin", { "--plugin", "@/none.vst3", "@/in.wav", "@/out.wav" }, 1, "plug-in not found: @/none.vst3" },
        ErrorCase { "PluginThatDoesNotLoad", { "--plugin", "@/notes.wav", "@/in.wav", "@/out.wav" }, 1, "cannot load plug-in @/notes.wav" },
        ErrorCase { "OutputFolderMissing", { "@/in.wav", "@/no/such/out.wav" }, 1, "cannot write @/no/such/out.wav: there is no folder @/no/such" },
        ErrorCase { "OutputIsAFolder", { "@/in.wav", "@/folder" }, 1, "cannot write @/folder: it is a directory" },
        ErrorCase { "OutputOverInput", { "@/in.wav", "@/in.wav" }, 2, "the output file would overwrite the input file" },
        // Here the standard output and error are one pipe, as with 2>&1.
        ErrorCase { "OutputWithTheMessages", { "@/in.wav", "/dev/stdout" }, 2, "the output file would be mixed with the tool's messages: /dev/stdout is the standard error" },
        ErrorCase { "StateWithTheMessages", { "--save-state", "/dev/stderr", "@/in.wav", "@/out.wav" }, 2, "the state output would be mixed with the tool's messages: /dev/stderr is the standard error" },
        // Fails after the audio is rendered: the finished output must still not appear.
        ErrorCase { "StateUnwritable", { "--save-state", "@/no/such/x.state", "@/in.wav", "@/out.wav" }, 1, "cannot write @/no/such/x.state: there is no folder @/no/such" },
        ErrorCase { "MissingState", { "--state", "@/none.state", "@/in.wav", "@/out.wav" }, 1, "state file not found: @/none.state" },
        ErrorCase { "UnknownQuality", { "--quality", "best", "@/in.wav", "@/out.wav" }, 2, "unknown quality 'best' (use legacy or high)" },
        ErrorCase { "UnknownFormat", { "--format", "32", "@/in.wav", "@/out.wav" }, 2, "unknown output format '32' (use 16, 24 or float)" },
        ErrorCase { "DitherOfFloats", { "--dither", "--format", "float", "@/in.wav", "@/out.wav" }, 2, "--dither is for integer output" },
        ErrorCase { "BlockSizeZero", { "--block", "0", "@/in.wav", "@/out.wav" }, 2, "block size '0' is not a whole number from 1 to 65536" },
        ErrorCase { "OptionWithoutValue", { "@/in.wav", "@/out.wav", "--block" }, 2, "--block needs a value" },
        ErrorCase { "UnknownOption", { "--fast", "@/in.wav", "@/out.wav" }, 2, "unknown option '--fast'" },
        ErrorCase { "NoFiles", {}, 2, "no output file given" },
        ErrorCase { "InfoWithOutputOnly", { "--info", "@/out.wav" }, 2, "--info renders only from an input file" },
        ErrorCase { "TooManyFiles", { "@/in.wav", "@/out.wav", "@/more.wav" }, 2, "too many files: '@/more.wav'" }),
    [] (const auto& param) { return std::string (param.param.name); });

// The picture is one more output, refused as the others are (its clashes with the other
// files are among theirs).
INSTANTIATE_TEST_SUITE_P (
    BadPlot, RenderToolRejects,
    testing::Values (
        ErrorCase { "PlotWithoutFile", { "--plot" }, 2, "--plot needs a value" },
        ErrorCase { "PlotFolderMissing", { "--plot", "@/no/such/p.png", "@/in.wav", "@/out.wav" }, 1, "cannot write @/no/such/p.png: there is no folder @/no/such" },
        ErrorCase { "PlotIsAFolder", { "--plot", "@/folder" }, 1, "cannot write @/folder: it is a directory" }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (RenderTool, FailedRunLeavesAnEarlierOutputAsItWas)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);
    scratch.file ("out.wav").replaceWithText ("earlier render");

    const auto result = runRenderTool ({ "--save-state", scratch.path ("no/such/x.state"), scratch.path ("in.wav"),
                                         scratch.path ("out.wav") });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_EQ (scratch.file ("out.wav").loadFileAsString(), "earlier render");
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in.wav", "out.wav" }));
}
