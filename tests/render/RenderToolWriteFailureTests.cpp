// A disk that fills up, or a file-size limit that is reached, while the output is
// written: the run fails with the reason and leaves no file behind, wherever the writing
// stops. The disk is a small tmpfs mounted in a private mount namespace, which needs root.

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    constexpr int pageSize = 4096;
    constexpr int blockFrames = 4096;

    // Stereo 24-bit: each block is one write of 24 KB, the last block full like the others.
    constexpr int inputFrames = blockFrames * 12;

    struct FullDiskCase
    {
        const char* name;
        // The tmpfs size for an output file of this many bytes.
        juce::int64 (*diskSize) (juce::int64 outputBytes);
    };

    void PrintTo (const FullDiskCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolOnFullDisk : public testing::TestWithParam<FullDiskCase>
    {
    };

    juce::int64 pagesBelow (juce::int64 bytes)
    {
        return (bytes - 1) / pageSize * pageSize;
    }

    // Writes the input; the arguments that render it, less the output.
    std::vector<juce::String> renderOfInput (const ScratchFolder& scratch)
    {
        writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, inputFrames, 0.8f), 48000.0, 24);
        return { "--block", juce::String (blockFrames), scratch.path ("in.wav") };
    }

    // The size of that render's output when nothing stops it; the file goes again.
    juce::int64 completeOutputBytes (const ScratchFolder& scratch, std::vector<juce::String> render)
    {
        render.push_back (scratch.path ("complete.wav"));
        EXPECT_EQ (runRenderTool (render).exitCode, 0);
        const auto bytes = scratch.file ("complete.wav").getSize();
        scratch.file ("complete.wav").deleteFile();
        return bytes;
    }

    // Mounts the disk on the output folder, runs the tool and lists what the folder holds
    // before the namespace, and the disk with it, goes away.
    const juce::String onSmallDisk = R"(folder=$1 size=$2; shift 2
mount -t tmpfs -o size="$size" tmpfs "$folder" || exit 99
"$@"; status=$?
echo "left on disk: [$(ls -A "$folder")]"
exit $status)";
}

TEST_P (RenderToolOnFullDisk, FailsAndLeavesNoFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small disk in a private mount namespace";

    ScratchFolder scratch;
    scratch.file ("disk").createDirectory();
    juce::ChildProcess probe;

    if (!probe.start (juce::StringArray { "unshare", "-m", "mount", "-t", "tmpfs", "-o", "size=4096", "tmpfs",
                                          scratch.path ("disk") })
        || !probe.waitForProcessToFinish (10000) || probe.getExitCode() != 0)
        GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here";

    const auto render = renderOfInput (scratch);
    const auto outputBytes = completeOutputBytes (scratch, render);

    const auto size = GetParam().diskSize (outputBytes);
    auto onDisk = render;
    onDisk.push_back (scratch.path ("disk/out.wav"));
    const auto result = runRenderToolThrough ({ "unshare", "-m", "sh", "-c", onSmallDisk, "sh", scratch.path ("disk"),
                                                juce::String (size) },
                                              onDisk);

    ASSERT_NE (result.exitCode, 99) << "could not mount a tmpfs: " << result.output;
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find ("cannot write " + scratch.path ("disk/out.wav").toStdString()
                                   + ": No space left on device"),
               std::string::npos)
        << result.output;
    EXPECT_EQ (result.output.find ("Wrote"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("left on disk: []"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P (
    Wherever, RenderToolOnFullDisk,
    testing::Values (
        // Room for the header only: the first block fails.
        FullDiskCase { "AtTheFirstWrite", [] (juce::int64) -> juce::int64 { return pageSize; } },
        FullDiskCase { "InTheMiddle", [] (juce::int64 bytes) { return pagesBelow (bytes / 2); } },
        // Short of the last page: only the last block fails.
        FullDiskCase { "AtTheLastWrite", [] (juce::int64 bytes) { return pagesBelow (bytes); } }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // A file-size limit (ulimit -f, in blocks of 512 bytes) is met like a full disk:
    // the write that passes it fails, and the process is not killed by SIGXFSZ.
    constexpr int limitBlock = 512;

    struct FileSizeLimitCase
    {
        const char* name;
        // The limit in blocks for an output file of this many bytes.
        juce::int64 (*limit) (juce::int64 outputBytes);
        bool stateOnly; // the audio goes to /dev/null, which no limit applies to
    };

    void PrintTo (const FileSizeLimitCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolUnderFileSizeLimit : public testing::TestWithParam<FileSizeLimitCase>
    {
    };
}

TEST_P (RenderToolUnderFileSizeLimit, FailsAndLeavesNoFile)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    const auto render = renderOfInput (scratch);
    const auto outputBytes = completeOutputBytes (scratch, render);

    auto limited = std::vector<juce::String> { "--save-state", scratch.path ("out.state") };
    limited.insert (limited.end(), render.begin(), render.end());
    limited.push_back (testCase.stateOnly ? "/dev/null" : scratch.path ("out.wav"));
    const auto result = runRenderToolThrough (
        { "sh", "-c", "ulimit -f \"$0\" && exec \"$@\"", juce::String (testCase.limit (outputBytes)) }, limited);

    EXPECT_EQ (result.exitCode, 1) << result.output;
    const auto failed = scratch.path (testCase.stateOnly ? "out.state" : "out.wav").toStdString();
    EXPECT_NE (result.output.find ("cannot write " + failed + ": File too large"), std::string::npos) << result.output;
    EXPECT_EQ (result.output.find ("Wrote"), std::string::npos) << result.output;
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in.wav" }));
}

INSTANTIATE_TEST_SUITE_P (
    Wherever, RenderToolUnderFileSizeLimit,
    testing::Values (
        // Not even the header fits.
        FileSizeLimitCase { "AtTheFirstByte", [] (juce::int64) -> juce::int64 { return 0; }, false },
        FileSizeLimitCase { "InTheMiddle", [] (juce::int64 bytes) { return bytes / 2 / limitBlock; }, false },
        // All but the last bytes fit: the last block is written in part, then fails.
        FileSizeLimitCase { "AtTheLastWrite", [] (juce::int64 bytes) { return (bytes - 1) / limitBlock; }, false },
        FileSizeLimitCase { "OfTheStateFile", [] (juce::int64) -> juce::int64 { return 0; }, true }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // One output fails after the others are written: none of them appears, and earlier
    // files of their names stay as they were. "@" is the scratch folder.
    struct LateFailureCase
    {
        const char* name;
        std::vector<juce::String> arguments;
        const char* message;
        bool earlierOutputs; // out.wav, s.state and p.png are there from an earlier run
    };

    void PrintTo (const LateFailureCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolOutputFails : public testing::TestWithParam<LateFailureCase>
    {
    };
}

TEST_P (RenderToolOutputFails, AndNoOtherOutputAppears)
{
    const auto& testCase = GetParam();
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.8f), 48000.0, 24);

    if (testCase.earlierOutputs)
        for (const auto* name : { "out.wav", "s.state", "p.png" })
            scratch.file (name).replaceWithText ("earlier run");

    const auto before = scratch.snapshot();
    std::vector<juce::String> arguments;

    for (const auto& argument : testCase.arguments)
        arguments.push_back (scratch.expanded (argument));

    const auto result = runRenderTool (arguments);

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find (testCase.message), std::string::npos) << result.output;
    EXPECT_EQ (result.output.find ("Wrote"), std::string::npos) << result.output;
    EXPECT_TRUE (scratch.snapshot() == before) << scratch.fileNames().joinIntoString (" ");
}

INSTANTIATE_TEST_SUITE_P (
    Outputs, RenderToolOutputFails,
    testing::Values (
        LateFailureCase { "PictureOnFullDevice", { "--save-state", "@/s.state", "--plot", "/dev/full", "@/in.wav", "@/out.wav" }, "cannot write /dev/full: No space left on device", false },
        LateFailureCase { "PictureOnFullDeviceOverEarlierFiles", { "--save-state", "@/s.state", "--plot", "/dev/full", "@/in.wav", "@/out.wav" }, "cannot write /dev/full: No space left on device", true },
        LateFailureCase { "StateOnFullDevice", { "--save-state", "/dev/full", "--plot", "@/p.png", "@/in.wav", "@/out.wav" }, "cannot write /dev/full: No space left on device", false },
        LateFailureCase { "AudioOnFullDevice", { "--save-state", "@/s.state", "--plot", "@/p.png", "@/in.wav", "/dev/full" }, "cannot write /dev/full: No space left on device", true },
        LateFailureCase { "PictureOnFullDeviceWithoutRender", { "--save-state", "@/s.state", "--plot", "/dev/full" }, "cannot write /dev/full: No space left on device", false },
        // The demonstration never replaces a file, so only new names here.
        LateFailureCase { "PictureOnFullDeviceAfterDemonstration", { "--save-state", "@/s.state", "--plot", "/dev/full", "@/demo.wav" }, "cannot write /dev/full: No space left on device", false }),
    [] (const auto& param) { return std::string (param.param.name); });

// The picture meets a full disk after the audio and the state are written elsewhere.
TEST (RenderToolOnFullDisk, PictureThatDoesNotFitLeavesNoOtherOutput)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small disk in a private mount namespace";

    ScratchFolder scratch;
    scratch.file ("disk").createDirectory();
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.8f), 48000.0, 24);
    scratch.file ("s.state").replaceWithText ("earlier run");

    const auto result = runRenderToolThrough (
        { "unshare", "-m", "sh", "-c", onSmallDisk, "sh", scratch.path ("disk"), juce::String (pageSize) },
        { "--save-state", scratch.path ("s.state"), "--plot", scratch.path ("disk/p.png"), scratch.path ("in.wav"),
          scratch.path ("out.wav") });

    ASSERT_NE (result.exitCode, 99) << "could not mount a tmpfs: " << result.output;
    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find ("cannot write " + scratch.path ("disk/p.png").toStdString() + ": No space left on device"),
               std::string::npos)
        << result.output;
    EXPECT_NE (result.output.find ("left on disk: []"), std::string::npos) << result.output;
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "disk", "in.wav", "s.state" }));
    EXPECT_EQ (scratch.file ("s.state").loadFileAsString(), "earlier run");
}
