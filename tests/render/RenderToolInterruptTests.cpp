// However a run ends before it is done, none of its outputs (audio, state, picture)
// appears. While it works, nothing of them has a name: SIGKILL leaves nothing. Every
// signal that ends a process and can be caught removes the hidden files a file system
// without unnamed files needs (and, hosting the LV2 bundle, the scratch folder it shows
// the bundle from), and the tool then ends by that signal, so the shell reports the
// interruption (status 128 + signal). SIGPIPE does not end it.

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
    enum class Outputs
    {
        // Audio, state and picture, caught while rendering.
        render,
        // State and picture without a render, caught while the picture is measured.
        plotOnly
    };

    struct Interruption
    {
        int signalNumber;
        Outputs outputs = Outputs::render;
        bool unnamedFiles = true;     // false: as on a file system without them
        const char* plugin = nullptr; // nullptr for the default VST3
        // A signal that must not end the run, followed by one that does.
        int thenSignal = 0;
    };

    std::string signalName (int signalNumber)
    {
        if (signalNumber >= SIGRTMIN)
            return "RTMIN" + std::to_string (signalNumber - SIGRTMIN);

        return sigabbrev_np (signalNumber);
    }

    void PrintTo (const Interruption& interruption, std::ostream* out)
    {
        *out << signalName (interruption.signalNumber);
    }

    class RenderToolInterrupted : public testing::TestWithParam<Interruption>
    {
    };

    struct OpenFile
    {
        std::string path;
        juce::int64 size;
    };

    // The files the process has open in the folder itself (not in the temporary folder
    // inside it), by the names the system shows for them ("NAME (deleted)" for an
    // unnamed one), apart from the input.
    std::vector<OpenFile> openFilesIn (pid_t process, const juce::File& folder)
    {
        std::vector<OpenFile> files;
        const auto descriptors = juce::File ("/proc/" + juce::String (process) + "/fd");

        for (const auto& entry : juce::RangedDirectoryIterator (descriptors, false, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::no))
        {
            const auto path = entry.getFile().getNativeLinkedTarget();
            struct stat info = {};

            if (path.upToLastOccurrenceOf ("/", false, false) == folder.getFullPathName() && !path.endsWith ("/in.wav")
                && stat (entry.getFile().getFullPathName().toRawUTF8(), &info) == 0)
                files.push_back ({ path.toStdString(), static_cast<juce::int64> (info.st_size) });
        }

        return files;
    }

    // Every output open and one of them written to: the run is under way.
    bool isUnderWay (const std::vector<OpenFile>& files, size_t numOutputs)
    {
        return files.size() == numOutputs
               && std::any_of (files.begin(), files.end(), [] (const OpenFile& file) { return file.size > 0; });
    }

    class SpawnedTool
    {
    public:
        SpawnedTool (std::vector<std::string> words, std::vector<std::string> environment)
        {
            for (auto** variable = environ; *variable != nullptr; ++variable)
                if (std::strncmp (*variable, "TMPDIR=", 7) != 0)
                    environment.emplace_back (*variable);

            std::vector<char*> argv, envp;

            for (auto& word : words)
                argv.push_back (word.data());

            for (auto& variable : environment)
                envp.push_back (variable.data());

            argv.push_back (nullptr);
            envp.push_back (nullptr);

            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init (&quiet);
            posix_spawn_file_actions_addopen (&quiet, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen (&quiet, 2, "/dev/null", O_WRONLY, 0);
            started = posix_spawn (&process, argv[0], &quiet, nullptr, argv.data(), envp.data()) == 0;
            posix_spawn_file_actions_destroy (&quiet);
        }

        ~SpawnedTool()
        {
            if (started && status < 0)
            {
                kill (process, SIGKILL);
                wait();
            }
        }

        int wait()
        {
            if (status < 0)
                waitpid (process, &status, 0);

            return status;
        }

        bool started = false;
        pid_t process = -1;
        int status = -1;
    };
}

TEST_P (RenderToolInterrupted, LeavesNoOutput)
{
    const auto& testCase = GetParam();

    if (!testCase.unnamedFiles && toolRunsUnderAnEmulator())
        GTEST_SKIP() << "the preloaded library is built for this machine, not the emulated one";

    ScratchFolder scratch;
    // One frame per block makes the run last long enough to be caught in the middle.
    // The LV2 bundle's ports are stereo, so it gets a stereo file.
    const auto numChannels = testCase.plugin != nullptr ? 2 : 1;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (numChannels, 2000000, 0.8f), 48000.0, 16);

    std::vector<std::string> words { renderToolPath().toStdString(), "--block", "1",
                                     "--save-state", scratch.path ("out.state").toStdString(),
                                     "--plot", scratch.path ("out.png").toStdString() };

    if (testCase.outputs == Outputs::render)
        words.insert (words.end(), { scratch.path ("in.wav").toStdString(), scratch.path ("out.wav").toStdString() });

    if (testCase.plugin != nullptr)
        words.insert (words.begin() + 1, { "--plugin", testCase.plugin });

    // The tool's own scratch files go here, where the check below sees them.
    const auto temporaryFolder = scratch.file ("tmp");
    temporaryFolder.createDirectory();
    std::vector<std::string> environment { "TMPDIR=" + temporaryFolder.getFullPathName().toStdString() };

    if (!testCase.unnamedFiles)
        environment.push_back ("LD_PRELOAD=" KRELLFORM_WITHOUT_UNNAMED_FILES);

    // SIGQUIT and SIGXCPU would dump a core.
    const rlimit noCore { 0, 0 };
    setrlimit (RLIMIT_CORE, &noCore);

    SpawnedTool tool (words, environment);
    ASSERT_TRUE (tool.started);

    const auto numOutputs = testCase.outputs == Outputs::render ? size_t { 3 } : size_t { 2 };
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    std::vector<OpenFile> open;

    while (!isUnderWay (open = openFilesIn (tool.process, scratch.file ({})), numOutputs)
           && juce::Time::getMillisecondCounter() < deadline && waitpid (tool.process, &tool.status, WNOHANG) == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    ASSERT_TRUE (isUnderWay (open, numOutputs))
        << "the run never got under way (wait status " << tool.status << ", " << open.size() << " files open)";

    // Under way, with no output under its own name.
    const auto expectedHere = testCase.unnamedFiles ? juce::StringArray ({ "in.wav", "tmp" }) : juce::StringArray();

    if (testCase.unnamedFiles)
    {
        EXPECT_EQ (scratch.fileNames(), expectedHere);

        for (const auto& file : open)
            EXPECT_TRUE (juce::String (file.path).endsWith (" (deleted)")) << file.path;
    }
    else
        for (const auto& name : scratch.fileNames())
            EXPECT_TRUE (name == "in.wav" || name == "tmp" || name.contains (".unfinished-")) << name;

    kill (tool.process, testCase.signalNumber);
    auto endingSignal = testCase.signalNumber;

    if (testCase.thenSignal != 0)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        EXPECT_EQ (waitpid (tool.process, &tool.status, WNOHANG), 0) << "ended by " << signalName (testCase.signalNumber);
        kill (tool.process, endingSignal = testCase.thenSignal);
    }

    const auto status = tool.wait();
    EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == endingSignal) << "wait status " << status;
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "in.wav", "tmp" }));

    if (testCase.signalNumber != SIGKILL || testCase.plugin == nullptr)
    {
        EXPECT_EQ (temporaryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
            << "left behind in the temporary folder";
    }
}

namespace
{
    // Every signal whose default is to end the process, and SIGKILL.
    const int endingSignals[] { SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                                SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGKILL };

    std::vector<Interruption> interruptions()
    {
        std::vector<Interruption> cases;

        for (const auto signalNumber : endingSignals)
            cases.push_back ({ signalNumber });

        for (const auto signalNumber : { SIGRTMIN, SIGRTMIN + 5, SIGRTMAX })
            cases.push_back ({ signalNumber });

        // A write into a closed pipe fails instead, with its reason.
        cases.push_back ({ SIGPIPE, Outputs::render, true, nullptr, SIGTERM });

        for (const auto signalNumber : { SIGINT, SIGALRM, SIGKILL })
            cases.push_back ({ signalNumber, Outputs::plotOnly });

        // Without unnamed files the hidden ones go, unless the signal cannot be caught.
        for (const auto signalNumber : { SIGINT, SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU })
            cases.push_back ({ signalNumber, Outputs::render, false });

        cases.push_back ({ SIGUSR2, Outputs::plotOnly, false });
#ifdef KRELLFORM_BUILT_LV2
        cases.push_back ({ SIGTERM, Outputs::render, true, KRELLFORM_BUILT_LV2 });
        cases.push_back ({ SIGQUIT, Outputs::render, true, KRELLFORM_BUILT_LV2 });
#endif
        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P (Signals, RenderToolInterrupted, testing::ValuesIn (interruptions()),
                          [] (const auto& param) {
                              return signalName (param.param.signalNumber)
                                     + (param.param.outputs == Outputs::plotOnly ? "WhilePlottingAlone" : "")
                                     + (param.param.unnamedFiles ? "" : "WithoutUnnamedFiles")
                                     + (param.param.plugin != nullptr ? "HostingLv2" : "");
                          });
