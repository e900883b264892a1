// Every path the tool is given means what the system makes of it: ".." after a symbolic
// link leads out of the folder the link points into, "~" is part of a name (the shell
// expands it where it means home), a trailing "/" asks for a folder. A text that folds
// ".." itself would read and write other files.

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    // The tool runs in "@/work", which holds a decoy in.wav (1000 frames), "~x.wav"
    // (2000 frames), "link", a link to ../real/sub, and "dotlink.wav", a link to
    // link/../target.wav; "@/real" holds the in.wav meant (3000 frames) and s.state.
    struct PathCase
    {
        const char* name;
        std::vector<juce::String> arguments;
        int exitCode;
        const char* message;
        // Files the run makes, relative to "@"; the first is the audio, if any.
        juce::StringArray made;
        int framesRendered = 0;
    };

    void PrintTo (const PathCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolPath : public testing::TestWithParam<PathCase>
    {
    };
}

TEST_P (RenderToolPath, MeansWhatTheSystemMakesOfIt)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    scratch.file ("real/sub").createDirectory();
    scratch.file ("work").createDirectory();
    writeAudioFile (scratch.file ("real/in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.8f), 48000.0, 24);
    writeAudioFile (scratch.file ("work/in.wav"), FileType::wav, TestSignals::noise (2, 1000, 0.8f), 48000.0, 24);
    writeAudioFile (scratch.file ("work/~x.wav"), FileType::wav, TestSignals::noise (2, 2000, 0.8f), 48000.0, 24);
    ASSERT_EQ (runRenderTool ({ "--set", "drive=12", "--save-state", scratch.path ("real/s.state") }).exitCode, 0);
    ASSERT_EQ (symlink ("../real/sub", scratch.path ("work/link").toRawUTF8()), 0);
    ASSERT_EQ (symlink ("link/../target.wav", scratch.path ("work/dotlink.wav").toRawUTF8()), 0);
    const auto before = scratch.snapshot();

    const auto result = runRenderToolThrough ({ "sh", "-c", "cd \"$0\" && exec \"$@\"", scratch.path ("work") },
                                              testCase.arguments);

    EXPECT_EQ (result.exitCode, testCase.exitCode) << result.output;
    const auto message = scratch.expanded (testCase.message).toStdString();
    EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;

    auto after = scratch.snapshot();

    for (const auto& name : testCase.made)
        EXPECT_EQ (after.erase (name), 1u) << name << " was not made";

    EXPECT_TRUE (after == before) << "other files changed";

    if (testCase.framesRendered > 0)
    {
        EXPECT_EQ (shapeOf (readAudioFile (scratch.file (testCase.made[0]))),
                   (AudioFileShape { false, 24, 48000.0, 2, testCase.framesRendered }));
    }
}

INSTANTIATE_TEST_SUITE_P (
    Arguments, RenderToolPath,
    testing::Values (
        PathCase { "DotDotAfterLink", { "link/../in.wav", "link/../out.wav" }, 0, "Wrote @/real/out.wav", { "real/out.wav" }, 3000 },
        PathCase { "EveryFileAfterLink",
                   { "--state", "link/../s.state", "--save-state", "link/../t.state", "--plot", "link/../p.png", "link/../in.wav", "link/../o.wav" },
                   0,
                   "Wrote @/real/p.png",
                   { "real/o.wav", "real/t.state", "real/p.png" },
                   3000 },
        PathCase { "DotDotInTheMiddle", { "link/../sub/../in.wav", "./link/.././out.wav" }, 0, "Wrote @/real/out.wav", { "real/out.wav" }, 3000 },
        PathCase { "LinkWithDotDotAfterALink", { "in.wav", "dotlink.wav" }, 0, "Wrote @/work/dotlink.wav", { "real/target.wav" }, 1000 },
        PathCase { "TildeInNames", { "~x.wav", "~y.wav" }, 0, "Wrote @/work/~y.wav", { "work/~y.wav" }, 2000 },
        PathCase { "DemonstrationAfterLink", { "link/../demo.wav" }, 0, "Wrote @/real/demo.wav", { "real/demo.wav" } },
        PathCase { "StateAloneAfterLink", { "--save-state", "link/../t.state" }, 0, "Wrote @/real/t.state", { "real/t.state" } },
        // Folded as text, the decoy would be read.
        PathCase { "MissingFolderBeforeDotDot", { "missing/../in.wav", "out.wav" }, 1, "cannot follow @/work/missing/../in.wav: No such file or directory", {} },
        PathCase { "FileAsAFolder", { "in.wav/../in.wav", "out.wav" }, 1, "cannot follow @/work/in.wav/../in.wav: Not a directory", {} },
        PathCase { "TrailingSlashOnAFile", { "in.wav/", "out.wav" }, 1, "cannot follow @/work/in.wav/: Not a directory", {} },
        PathCase { "StateThroughMissingFolder", { "--state", "none/../s.state", "in.wav", "out.wav" }, 1, "cannot follow @/work/none/../s.state", {} }),
    [] (const auto& param) { return std::string (param.param.name); });
