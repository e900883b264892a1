// Outputs that are streams, not files: the standard output as a pipe or a socket, a
// shell's >(command), any descriptor the tool was given by name. Each receives the very
// bytes a render into a file holds, with none of the tool's messages mixed in; a terminal
// is refused.

#include "RenderToolRun.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <future>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts the render tool as a child process that writes to a stream, and compares what arrives
// there with the file an ordinary render leaves. A test case names the kind of stream, the
// descriptor and the path. runIntoStream builds the pipe or socket pair, spawns the tool, drains
// audio and messages side by side and returns both in a StreamedRun for the tests to judge. Two
// further tests, which do not use it, name a terminal and a bound socket as the output and expect
// exit code 1 with a message saying why.
extern char** environ;

namespace
{
    enum class Stream
    {
        pipe,
        socket
    };

    struct StreamCase
    {
        const char* name;
        Stream stream;
        int descriptor; // where the tool finds the stream
        // Must lead to the same stream as the descriptor above: 63 goes with "/dev/fd/63". The
        // tests also expect this text unchanged after "Wrote ".
        const char* output;
        // Shared as it is: the tool meets a full stream as a failed write unless it waits.
        bool nonBlocking = false;
    };

    // GoogleTest finds this overload by the type of the argument and prints the name of a failing
    // case; without it the raw bytes of the struct would be shown.
    void PrintTo (const StreamCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolIntoStream : public testing::TestWithParam<StreamCase>
    {
    };

    // Takes over the descriptor and closes it. The end of the stream comes once no process holds a
    // writing end any more, so the caller has to close its own first.
    std::string readAll (int descriptor)
    {
        std::string bytes;
        char chunk[65536];

        // A read may return less than a full chunk, so just 0 (the end) or -1 (an error) ends the
        // loop. After an error the bytes read so far are still returned.
        for (ssize_t length; (length = read (descriptor, chunk, sizeof (chunk))) > 0;)
            bytes.append (chunk, static_cast<size_t> (length));

        close (descriptor);
        return bytes;
    }

    struct StreamedRun
    {
        // Stays -1 if the tool could not be started, and is -1 again if a signal ended it, so
        // neither can pass for a real exit code.
        int exitCode = -1;
        std::string audio, messages;
    };

    // Starts the tool with the stream's writing end on the descriptor and its messages
    // (the standard output and error, wherever the stream is not) into a pipe of their own.
    StreamedRun runIntoStream (const StreamCase& testCase, const std::vector<juce::String>& arguments)
    {
        int audio[2] = { -1, -1 }, messages[2] = { -1, -1 };

        // In both pairs index 0 is read here and index 1 goes to the tool. Close-on-exec keeps the
        // original descriptors out of the tool; the copies dup2 makes do not carry the flag and
        // are what it inherits.
        if (pipe2 (messages, O_CLOEXEC) != 0
            || (testCase.stream == Stream::pipe ? pipe2 (audio, O_CLOEXEC)
                                                : socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, audio))
                   != 0)
            return {};

        ToolCommandLine commandLine (arguments);

        // The flag belongs to the open stream, not to the descriptor number, so the copy in the
        // child has it too. The end at index 0 stays blocking, as readAll needs.
        if (testCase.nonBlocking)
            fcntl (audio[1], F_SETFL, O_NONBLOCK);

        // The messages first: the stream's descriptor may be one of theirs.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, messages[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2 (&actions, messages[1], STDERR_FILENO);
        // With descriptor 1, this replaces the standard output set two steps before and leaves the
        // standard error for the messages. With 63, both stay on the message pipe.
        posix_spawn_file_actions_adddup2 (&actions, audio[1], testCase.descriptor);

        pid_t child = -1;
        // posix_spawn does not search PATH, and it returns an error number instead of setting
        // errno.
        const auto spawned = posix_spawn (&child, commandLine.argv()[0], &actions, nullptr, commandLine.argv(), environ);
        posix_spawn_file_actions_destroy (&actions);
        // The child has its own copies by now. A writing end left open here would keep readAll
        // waiting for an end that never comes.
        close (messages[1]);
        close (audio[1]);

        if (spawned != 0)
        {
            close (messages[0]);
            close (audio[0]);
            return {};
        }

        StreamedRun run;
        // Read on a second thread because the tool may write to both streams in turn: reading one
        // to its end first could leave the tool stuck on the other, full one, with both sides
        // waiting.
        auto messageText = std::async (std::launch::async, readAll, messages[0]);
        // A reader that comes late finds the stream full.
        if (testCase.nonBlocking)
            std::this_thread::sleep_for (std::chrono::milliseconds (300));

        run.audio = readAll (audio[0]);
        run.messages = messageText.get();

        int status = 0;
        // Comes after the reading, since a tool with more to write than the stream holds cannot
        // exit until someone drains it.
        waitpid (child, &status, 0);
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        return run;
    }
}

TEST_P (RenderToolIntoStream, ReceivesExactlyTheFileARenderWrites)
{
    ScratchFolder scratch;
    // 2 channels of 100000 frames at 3 bytes make 600000 bytes of samples, far more than the 65536
    // a Linux pipe holds by default, so a render of this length has to wait for its reader.
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 100000, 0.8f), 48000.0, 24);
    const std::vector<juce::String> settings { "--set", "drive=12" };

    auto intoFile = settings;
    intoFile.insert (intoFile.end(), { scratch.path ("in.wav"), scratch.path ("file.wav") });
    // The reference for the comparison, made with the same input and settings; without it the rest
    // would mean nothing, hence the ASSERT.
    ASSERT_EQ (runRenderTool (intoFile).exitCode, 0);
    juce::MemoryBlock fileBytes;
    ASSERT_TRUE (scratch.file ("file.wav").loadFileAsData (fileBytes));

    auto intoStream = settings;
    intoStream.insert (intoStream.end(), { scratch.path ("in.wav"), GetParam().output });
    const auto run = runIntoStream (GetParam(), intoStream);

    EXPECT_EQ (run.exitCode, 0) << run.messages;
    EXPECT_NE (run.messages.find (std::string ("Wrote ") + GetParam().output), std::string::npos) << run.messages;
    EXPECT_EQ (run.audio.size(), fileBytes.getSize());
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole binary content; the
    // sizes above give a readable hint. The length is passed because audio bytes may be zero.
    EXPECT_TRUE (run.audio == std::string (static_cast<const char*> (fileBytes.getData()), fileBytes.getSize()));
    // The streamed run may not leave a file of its own beside the input and the reference.
    EXPECT_EQ (scratch.fileNames(), juce::StringArray ({ "file.wav", "in.wav" }));
}

INSTANTIATE_TEST_SUITE_P (
    Kinds, RenderToolIntoStream,
    testing::Values (
        StreamCase { "StandardOutputPipe", Stream::pipe, STDOUT_FILENO, "/dev/stdout" },
        StreamCase { "StandardOutputSocket", Stream::socket, STDOUT_FILENO, "/dev/stdout" },
        StreamCase { "StandardOutputByDescriptor", Stream::pipe, STDOUT_FILENO, "/proc/self/fd/1" },
        // As a shell passes >(command).
        StreamCase { "ProcessSubstitution", Stream::pipe, 63, "/dev/fd/63" },
        StreamCase { "SocketOnAnotherDescriptor", Stream::socket, 5, "/dev/fd/5" },
        StreamCase { "NonBlockingSocket", Stream::socket, STDOUT_FILENO, "/dev/stdout", true }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    class RenderToolOntoTerminal : public testing::TestWithParam<const char*>
    {
    };
}

TEST_P (RenderToolOntoTerminal, RefusesBeforeRendering)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.8f), 48000.0, 24);

    const auto result = runRenderToolOnTerminal ({ scratch.path ("in.wav"), GetParam() });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find (std::string ("cannot write ") + GetParam() + ": it is a terminal"), std::string::npos)
        << result.output;
    // Not a byte of audio before the message.
    EXPECT_EQ (result.output.find ("RIFF"), std::string::npos) << result.output;
}

// Test names may not contain slashes, so the last part of the path serves: "stdout" and "tty".
INSTANTIATE_TEST_SUITE_P (Names, RenderToolOntoTerminal, testing::Values ("/dev/stdout", "/dev/tty"),
                          [] (const auto& param) { return juce::File (param.param).getFileName().toStdString(); });

TEST (RenderToolTarget, SocketItWasNotGivenIsRefused)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.8f), 48000.0, 24);

    const auto socketPath = scratch.path ("listening.socket");
    // Close-on-exec, so the tool does not inherit this socket and can know it by its path alone.
    const auto listening = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The count leaves out the closing zero, so it must be strictly smaller than the array for the
    // strcpy below to fit.
    ASSERT_LT (socketPath.getNumBytesAsUTF8(), sizeof (address.sun_path));
    std::strcpy (address.sun_path, socketPath.toRawUTF8());
    // Binding creates the socket's entry in the scratch folder, which is what the tool then finds
    // at the path.
    ASSERT_EQ (bind (listening, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);

    const auto result = runRenderTool ({ scratch.path ("in.wav"), socketPath });
    close (listening);

    EXPECT_EQ (result.exitCode, 1) << result.output;
    EXPECT_NE (result.output.find ("cannot write " + socketPath.toStdString() + ": it is a socket that this process was not given"),
               std::string::npos)
        << result.output;
}

namespace
{
    // The picture or the state on the standard output, "OUT" in the arguments; "@" is the
    // scratch folder, which holds in.wav.
    struct OtherOutputCase
    {
        const char* name;
        std::vector<juce::String> arguments;
    };

    void PrintTo (const OtherOutputCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class RenderToolOtherOutputIntoStream : public testing::TestWithParam<OtherOutputCase>
    {
    };

    // Just an argument that is exactly "OUT" is replaced; the others go through the folder's
    // expansion. With "/dev/stdout", { "--plot", "OUT", "@/in.wav" } becomes --plot, /dev/stdout
    // and the input's full path.
    std::vector<juce::String> withOutput (const std::vector<juce::String>& arguments, const ScratchFolder& scratch,
                                          const juce::String& output)
    {
        std::vector<juce::String> result;

        for (const auto& argument : arguments)
            result.push_back (argument == "OUT" ? output : scratch.expanded (argument));

        return result;
    }
}

// Every message, the --info table included, goes to the standard error: the stream gets
// exactly the bytes the file would hold.
TEST_P (RenderToolOtherOutputIntoStream, GetsNoMessages)
{
    ScratchFolder scratch;
    writeAudioFile (scratch.file ("in.wav"), FileType::wav, TestSignals::noise (2, 3000, 0.8f), 48000.0, 24);

    // The same arguments run twice, first with a file in place of "OUT" and then with the stream,
    // so the two results differ in nothing but where they went.
    ASSERT_EQ (runRenderTool (withOutput (GetParam().arguments, scratch, scratch.path ("reference"))).exitCode, 0);
    juce::MemoryBlock reference;
    ASSERT_TRUE (scratch.file ("reference").loadFileAsData (reference));

    // The case is built on the spot; its name is empty because runIntoStream does not read it.
    const auto run = runIntoStream ({ "", Stream::pipe, STDOUT_FILENO, "/dev/stdout" },
                                    withOutput (GetParam().arguments, scratch, "/dev/stdout"));

    EXPECT_EQ (run.exitCode, 0) << run.messages;
    EXPECT_NE (run.messages.find ("Wrote /dev/stdout"), std::string::npos) << run.messages;
    EXPECT_EQ (run.audio.size(), reference.getSize());
    EXPECT_TRUE (run.audio == std::string (static_cast<const char*> (reference.getData()), reference.getSize()));
}

INSTANTIATE_TEST_SUITE_P (
    Outputs, RenderToolOtherOutputIntoStream,
    testing::Values (OtherOutputCase { "PictureAlone", { "--set", "drive=12", "--plot", "OUT" } },
                     OtherOutputCase { "PictureWithRender", { "--plot", "OUT", "@/in.wav", "@/out.wav" } },
                     OtherOutputCase { "PictureWithInfo", { "--info", "--plot", "OUT" } },
                     OtherOutputCase { "StateWithRenderAndInfo", { "--info", "--save-state", "OUT", "@/in.wav", "@/out.wav" } },
                     OtherOutputCase { "StateAlone", { "--set", "mix=30", "--save-state", "OUT" } }),
    [] (const auto& param) { return std::string (param.param.name); });
