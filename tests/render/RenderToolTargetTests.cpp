// What the output path names decides how it is written: through a symbolic link into
// the file it leads to, into a FIFO or a device without replacing it, and not at all
// when the user may not write there.

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int inputFrames = 3000;

    struct Scratch : ScratchFolder
    {
        Scratch()
        {
            writeAudioFile (file ("in.wav"), FileType::wav, TestSignals::noise (2, inputFrames, 0.8f), 48000.0, 24);
            file ("real").createDirectory();
        }
    };

    bool holdsTheRender (const juce::File& file)
    {
        const auto rendered = readAudioFile (file);
        return shapeOf (rendered) == (AudioFileShape { false, 24, 48000.0, 2, inputFrames });
    }

    juce::StringArray unfinishedFilesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, ".*unfinished*", juce::File::findFiles))
            names.add (entry.getFile().getFileName());

        return names;
    }

    // One kind of link: to a file that exists, or to one the render creates.
    class RenderToolThroughLink : public testing::TestWithParam<bool>
    {
    };
}

TEST_P (RenderToolThroughLink, WritesTheLinkedFileAndKeepsTheLink)
{
    Scratch scratch;
    const auto targetExists = GetParam();

    if (targetExists)
        scratch.file ("real/target.wav").replaceWithText ("older render");

    ASSERT_TRUE (scratch.file ("real/target.wav").createSymbolicLink (scratch.file ("out.wav"), false));

    const auto result = runRenderTool ({ scratch.path ("in.wav"), scratch.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_TRUE (scratch.file ("out.wav").isSymbolicLink());
    EXPECT_TRUE (holdsTheRender (scratch.file ("real/target.wav")));
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in.wav", "out.wav", "real" }));
    EXPECT_EQ (juce::File (scratch.path ("real")).getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_TRUE (unfinishedFilesIn (scratch.file ("real")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Targets, RenderToolThroughLink, testing::Values (true, false),
                          [] (const auto& param) { return param.param ? "ToExistingFile" : "ToNewFile"; });

TEST (RenderToolTarget, FifoReceivesTheWholeFileAndStaysAFifo)
{
    Scratch scratch;
    const auto fifo = scratch.path ("out.fifo");
    ASSERT_EQ (mkfifo (fifo.toRawUTF8(), 0644), 0);

    auto received = std::async (std::launch::async, [&] {
        juce::MemoryBlock bytes;
        juce::File (fifo).loadFileAsData (bytes);
        return bytes;
    });

    const auto result = runRenderTool ({ scratch.path ("in.wav"), fifo });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto bytes = received.get();
    ASSERT_TRUE (scratch.file ("copy.wav").replaceWithData (bytes.getData(), bytes.getSize()));
    EXPECT_TRUE (holdsTheRender (scratch.file ("copy.wav")));

    struct stat info = {};
    ASSERT_EQ (stat (fifo.toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));
}

TEST (RenderToolTarget, DeviceIsWrittenNotReplaced)
{
    Scratch scratch;
    const auto result = runRenderTool ({ "--save-state", "/dev/null", scratch.path ("in.wav"), "/dev/null" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    struct stat info = {};
    ASSERT_EQ (stat ("/dev/null", &info), 0);
    EXPECT_TRUE (S_ISCHR (info.st_mode));
    EXPECT_TRUE (unfinishedFilesIn (juce::File::getSpecialLocation (juce::File::tempDirectory)).isEmpty());
}

namespace
{
    // In arguments and messages "@" is the scratch folder; "locked.wav" exists and
    // "locked/" is a folder, both without write permission.
    struct ForbiddenCase
    {
        const char* name;
        const char* output;
        const char* message;
    };

    void PrintTo (const ForbiddenCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolForbidden : public testing::TestWithParam<ForbiddenCase>
    {
    };

    // As root every permission is granted, so root runs the tool as an ordinary user.
    std::vector<juce::String> asOrdinaryUser()
    {
        if (geteuid() != 0)
            return {};

        return { "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--" };
    }
}

TEST_P (RenderToolForbidden, RefusesAndLeavesEverythingAsItWas)
{
    const auto& testCase = GetParam();
    Scratch scratch;
    scratch.file ("locked.wav").replaceWithText ("older render");
    scratch.file ("locked").createDirectory();
    chmod (scratch.path ("locked.wav").toRawUTF8(), 0444);
    chmod (scratch.path ("locked").toRawUTF8(), 0555);
    // The ordinary user has to reach the input and the folder.
    chmod (scratch.path ({}).toRawUTF8(), 0755);
    const auto before = scratch.snapshot();

    const auto output = scratch.expanded (testCase.output);
    const auto result = runRenderToolThrough (asOrdinaryUser(), { scratch.path ("in.wav"), output });

    if (result.output.find ("setpriv:") != std::string::npos)
        GTEST_SKIP() << "cannot switch to an ordinary user here: " << result.output;

    EXPECT_EQ (result.exitCode, 1) << result.output;
    const auto message = scratch.expanded (testCase.message).toStdString();
    EXPECT_NE (result.output.find (message), std::string::npos) << "expected: " << message << "\ngot: " << result.output;
    EXPECT_TRUE (scratch.snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P (
    Targets, RenderToolForbidden,
    testing::Values (
        ForbiddenCase { "ReadOnlyFile", "@/locked.wav", "cannot write @/locked.wav: not allowed to write it" },
        ForbiddenCase { "ReadOnlyFolder", "@/locked/new.wav", "cannot write @/locked/new.wav: cannot create a file in @/locked" }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    // Names up to the longest a folder takes (255 bytes here), whose unfinished file's
    // name must be cut short, on a whole character where the name is not plain ASCII.
    struct LongNameCase
    {
        const char* name;
        size_t bytes;
        const char* character; // the name is made of it, then ASCII to the length
        bool replacesAFile;
    };

    void PrintTo (const LongNameCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolLongName : public testing::TestWithParam<LongNameCase>
    {
    };

    juce::String nameOfLength (size_t bytes, const std::string& character)
    {
        std::string name = "x";

        while (name.size() + character.size() + 4 <= bytes)
            name += character;

        name.resize (bytes - 4, 'a');
        return juce::String::fromUTF8 ((name + ".wav").c_str());
    }
}

TEST_P (RenderToolLongName, IsWrittenUnderThatName)
{
    const auto& testCase = GetParam();
    Scratch scratch;
    const auto name = nameOfLength (testCase.bytes, testCase.character);
    ASSERT_EQ (name.getNumBytesAsUTF8(), testCase.bytes);

    if (testCase.replacesAFile)
        scratch.file (name).replaceWithText ("older render");

    const auto result = runRenderTool ({ scratch.path ("in.wav"), scratch.path (name) });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_TRUE (holdsTheRender (scratch.file (name)));
    EXPECT_EQ (scratch.fileNames(), juce::StringArray (juce::String ("in.wav"), juce::String ("real"), name));
}

INSTANTIATE_TEST_SUITE_P (
    Names, RenderToolLongName,
    testing::Values (
        LongNameCase { "RoomForTheWholeSuffix", 236, "a", false },
        LongNameCase { "OneByteMore", 237, "a", false },
        LongNameCase { "Longest", 255, "a", false },
        LongNameCase { "LongestOverAnOlderFile", 255, "a", true },
        LongNameCase { "LongestInTwoByteCharacters", 255, "\xc3\xa9", false },
        LongNameCase { "LongestInFourByteCharacters", 255, "\xf0\x9f\x8e\xb8", false }),
    [] (const auto& param) { return std::string (param.param.name); });

TEST (RenderToolTarget, NameLongerThanTheFolderTakesIsRefusedBeforeRendering)
{
    Scratch scratch;
    const auto before = scratch.snapshot();
    const auto output = scratch.path (nameOfLength (256, "a"));

    const auto result = runRenderTool ({ scratch.path ("in.wav"), output });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find ("cannot write " + output.toStdString() + ": File name too long"), std::string::npos)
        << result.output;
    EXPECT_TRUE (scratch.snapshot() == before);
}

namespace
{
    // On file systems with and without unnamed files (the latter as the preloaded library
    // makes them), a new file and one that replaces an older file through a link.
    struct FileSystemCase
    {
        const char* name;
        bool unnamedFiles;
        bool replacesAFile;
    };

    void PrintTo (const FileSystemCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolOnFileSystem : public testing::TestWithParam<FileSystemCase>
    {
    };
}

TEST_P (RenderToolOnFileSystem, WritesEveryOutputAndNothingElse)
{
    const auto& testCase = GetParam();

    if (!testCase.unnamedFiles && toolRunsUnderAnEmulator())
        GTEST_SKIP() << "the preloaded library is built for this machine, not the emulated one";

    Scratch scratch;

    if (testCase.replacesAFile)
        for (const auto* name : { "real/target.wav", "s.state", "p.png" })
        {
            scratch.file (name).replaceWithText ("older");
            chmod (scratch.path (name).toRawUTF8(), 0640);
        }

    ASSERT_TRUE (scratch.file ("real/target.wav").createSymbolicLink (scratch.file ("out.wav"), false));

    const auto launcher = testCase.unnamedFiles ? std::vector<juce::String>()
                                                : std::vector<juce::String> { "env", "LD_PRELOAD=" KRELLFORM_WITHOUT_UNNAMED_FILES };
    const auto result = runRenderToolThrough (launcher, { "--save-state", scratch.path ("s.state"), "--plot",
                                                          scratch.path ("p.png"), scratch.path ("in.wav"),
                                                          scratch.path ("out.wav") });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_TRUE (holdsTheRender (scratch.file ("real/target.wav")));
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in.wav", "out.wav", "p.png", "real", "s.state" }));
    EXPECT_EQ (scratch.file ("real").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    for (const auto* name : { "real/target.wav", "s.state", "p.png" })
    {
        struct stat info = {};
        ASSERT_EQ (stat (scratch.path (name).toRawUTF8(), &info), 0);
        const auto newFileMode = [] {
            const auto mask = umask (0);
            umask (mask);
            return 0666 & ~mask;
        }();
        EXPECT_EQ (info.st_mode & 07777, testCase.replacesAFile ? 0640u : static_cast<unsigned> (newFileMode)) << name;
        EXPECT_GT (info.st_size, 100) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, RenderToolOnFileSystem,
    testing::Values (FileSystemCase { "UnnamedNewFiles", true, false },
                     FileSystemCase { "UnnamedReplacing", true, true },
                     FileSystemCase { "HiddenNewFiles", false, false },
                     FileSystemCase { "HiddenReplacing", false, true }),
    [] (const auto& param) { return std::string (param.param.name); });
