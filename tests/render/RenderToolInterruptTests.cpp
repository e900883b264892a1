// Interrupted while it writes, the tool removes its unfinished file and ends by the
// signal it got, so the shell reports the interruption (status 128 + signal).

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
class RenderToolInterrupted : public testing::TestWithParam<int>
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
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (1, 2000000, 0.8f), 48000.0, 16);

    std::vector<std::string> words { renderToolPath().toStdString(), "--block", "1", "--save-state",
                                     scratch.path ("out.state").toStdString(), scratch.path ("in.wav").toStdString(),
                                     scratch.path ("out.wav").toStdString() };
    std::vector<char*> argv;

    for (auto& word : words)
        argv.push_back (word.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init (&quiet);
    posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ (posix_spawn (&child, argv[0], &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy (&quiet);

    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (! hasUnfinishedFile (scratch) && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_TRUE (hasUnfinishedFile (scratch)) << "the render never started";
    kill (child, GetParam());

    int status = 0;
    waitpid (child, &status, 0);
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == GetParam()) << "wait status " << status;
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in.wav" }));
}

INSTANTIATE_TEST_SUITE_P (Signals, RenderToolInterrupted, testing::Values (SIGINT, SIGTERM, SIGHUP),
                          [] (const auto& param) { return std::string (sigabbrev_np (param.param)); });
