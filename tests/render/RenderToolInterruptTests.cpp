// Interrupted while it writes, the tool removes its unfinished file (and, hosting the
// LV2 bundle, the scratch folder it shows the bundle from) and ends by the signal it
// got, so the shell reports the interruption (status 128 + signal).

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
    struct Interruption
    {
        int signalNumber;
        const char* plugin; // nullptr for the default VST3
        bool plots = false; // with --plot, whose picture is staged from the start
    };

    class RenderToolInterrupted : public testing::TestWithParam<Interruption>
    {
    };

    bool hasUnfinishedFile (const ScratchFolder& scratch)
    {
        return scratch.fileNames().joinIntoString (" ").contains ("unfinished");
    }
}

TEST_P (RenderToolInterrupted, RemovesTheUnfinishedFile)
{
    ScratchFolder scratch;
    // One frame per block makes the render last long enough to be caught in the middle.
    // The LV2 bundle's ports are stereo, so it gets a stereo file.
    const auto numChannels = GetParam().plugin != nullptr ? 2 : 1;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (numChannels, 2000000, 0.8f), 48000.0, 16);

    std::vector<std::string> words { renderToolPath().toStdString(), "--block", "1", "--save-state",
                                     scratch.path ("out.state").toStdString(), scratch.path ("in.wav").toStdString(),
                                     scratch.path ("out.wav").toStdString() };

    if (GetParam().plugin != nullptr)
        words.insert (words.begin() + 1, { "--plugin", GetParam().plugin });

    if (GetParam().plots)
        words.insert (words.begin() + 1, { "--plot", scratch.path ("out.png").toStdString() });

    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    // The tool's own scratch files go here, where the check below sees them.
    const auto temporaryFolder = scratch.file ("tmp");
    temporaryFolder.createDirectory();
    std::vector<std::string> environment { "TMPDIR=" + temporaryFolder.getFullPathName().toStdString() };

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp (*variable, "TMPDIR=", 7) != 0)
            environment.emplace_back (*variable);

    std::vector<char*> envp;

    for (auto& variable : environment)
        envp.push_back (variable.data());

    envp.push_back (nullptr);

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ (posix_spawn (&child, argv[0], &quiet, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy (&quiet);

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (!hasUnfinishedFile (scratch) && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_TRUE (hasUnfinishedFile (scratch)) << "the render never started";
    kill (child, GetParam().signalNumber);

    int status = 0;
    waitpid (child, &status, 0);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == GetParam().signalNumber) << "wait status " << status;
    EXPECT_EQ (scratch.fileNames().joinIntoString (" "), "in.wav tmp");
    EXPECT_EQ (temporaryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
        << "left behind in the temporary folder";
}

const Interruption interruptions[] {
    { SIGINT, nullptr },
    { SIGTERM, nullptr },
    { SIGHUP, nullptr },
    { SIGINT, nullptr, true },
#ifdef KRELLFORM_BUILT_LV2
    { SIGTERM, KRELLFORM_BUILT_LV2 },
#endif
};

INSTANTIATE_TEST_SUITE_P (Signals, RenderToolInterrupted, testing::ValuesIn (interruptions),
                          [] (const auto& param) {
                              return std::string (sigabbrev_np (param.param.signalNumber))
                                     + (param.param.plugin != nullptr ? "HostingLv2" : "")
                                     + (param.param.plots ? "WhilePlotting" : "");
                          });
