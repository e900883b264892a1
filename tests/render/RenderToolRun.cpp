/*
 * Runs the tool as a child process, captures its output and exit code, and supplies the scratch
 * folders and audio files that tests feed to it and read back. Ordinary runs all end in
 * runToolCopyThrough, which puts the command line together; a run on a terminal forks its own
 * child instead. A child that cannot be started or does not finish in time is reported as exit
 * code -1 with a text, in the same ToolResult as a normal run. Audio travels by two routes:
 * integer samples keep their exact bits, while float buffers go through JUCE's conversion.
 */
#include "RenderToolRun.h"

#include <gtest/gtest.h>

#include <tuple>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

juce::String renderToolPath()
{
    return KRELLFORM_RENDER_TOOL;
}

ToolResult runRenderTool (const std::vector<juce::String>& arguments)
{
    return runRenderToolThrough ({}, arguments);
}

ToolResult runRenderToolThrough (const std::vector<juce::String>& launcher, const std::vector<juce::String>& arguments)
{
    return runToolCopyThrough (launcher, KRELLFORM_RENDER_TOOL, arguments);
}

namespace
{
    // The words before a copy of the tool's binary: empty unless cross-built.
    juce::StringArray emulator()
    {
        // Words are parted by "|" and not by spaces, so a word may contain spaces: "a|b c" gives
        // "a" and "b c".
        return juce::StringArray::fromTokens (KRELLFORM_CHILD_EMULATOR, "|", "");
    }
}

bool toolRunsUnderAnEmulator()
{
    return !emulator().isEmpty();
}

// The order is launcher, emulator, program, arguments, as each part starts what follows it. Every
// word is passed on as it is, with no shell to split or expand it.
ToolResult runToolCopyThrough (const std::vector<juce::String>& launcher, const juce::String& program,
                               const std::vector<juce::String>& arguments)
{
    juce::StringArray commandLine;

    for (const auto& word : launcher)
        commandLine.add (word);

    // The built tool's own launcher already starts it under the emulator.
    if (program != KRELLFORM_RENDER_TOOL)
        commandLine.addArray (emulator());

    commandLine.add (program);

    for (const auto& argument : arguments)
        commandLine.add (argument);

    // By default JUCE captures both standard output and standard error, so error messages are part
    // of the result's output.
    juce::ChildProcess tool;

    if (!tool.start (commandLine))
        return { -1, "could not start " + program.toStdString() };

    // Read before waiting: a child that fills the pipe blocks until somebody reads it. This
    // returns when the output ends, and the 60 seconds below count from then.
    auto output = tool.readAllProcessOutput().toStdString();

    if (!tool.waitForProcessToFinish (60000))
        return { -1, output + "\n(timed out)" };

    return { static_cast<int> (tool.getExitCode()), output };
}

ToolCommandLine::ToolCommandLine (const std::vector<juce::String>& arguments)
    : words { KRELLFORM_RENDER_TOOL }
{
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());

    // A second loop, once words is complete: growing the vector moves its strings, and pointers
    // taken earlier could dangle.
    for (auto& word : words)
        pointers.push_back (word.data());

    // execv finds the end of the list by this null pointer.
    pointers.push_back (nullptr);
}

ToolResult runRenderToolOnTerminal (const std::vector<juce::String>& arguments)
{
    // Built before the fork, so that the child has nothing to do but execv.
    ToolCommandLine commandLine (arguments);
    int terminal = -1;
    // The child gets the new terminal as its standard input, output and error; the parent holds
    // the other end in terminal.
    const auto child = forkpty (&terminal, nullptr, nullptr, nullptr);

    if (child < 0)
        return { -1, "forkpty failed" };

    if (child == 0)
    {
        execv (commandLine.argv()[0], commandLine.argv());
        // Reached only if execv fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process; 127 is the shell's code for a command that cannot be
        // run.
        _exit (127);
    }

    std::string output;
    char chunk[4096];

    // Reading ends with an error once the tool has exited and closed its side.
    for (ssize_t length; (length = read (terminal, chunk, sizeof (chunk))) > 0;)
        output.append (chunk, static_cast<size_t> (length));

    close (terminal);
    int status = 0;
    // Collects the child, which would otherwise stay a zombie. A child ended by a signal has no
    // exit code and gives -1.
    waitpid (child, &status, 0);
    return { WIFEXITED (status) ? WEXITSTATUS (status) : -1, output };
}

ScratchFolder::ScratchFolder()
    // CTest runs tests in parallel processes: the name must not depend on what exists.
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getChildFile ("krellform-render-test-" + juce::Uuid().toString()))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    // Links inside are deleted without being followed, so their targets outside the folder stay.
    folder.deleteRecursively();
}

// Lists the top level only, subfolders by name among the files. Sorted, because the order of a
// directory listing depends on the file system.
juce::StringArray ScratchFolder::fileNames() const
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

// Maps each relative path, at any depth, to a text for its content, so that two snapshots are
// equal only if names, kinds, link targets and bytes all are.
std::map<juce::String, juce::String> ScratchFolder::snapshot() const
{
    std::map<juce::String, juce::String> entries;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        const auto name = file.getRelativePathFrom (folder);

        // Asked first, because a link to a folder also counts as a directory.
        if (file.isSymbolicLink())
            entries[name] = "link to " + file.getNativeLinkedTarget();
        else if (file.isDirectory())
            entries[name] = "folder";
        else
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            entries[name] = bytes.toBase64Encoding();
        }
    }

    return entries;
}

namespace
{
    std::unique_ptr<juce::AudioFormat> formatOf (FileType type)
    {
        if (type == FileType::wav)
            return std::make_unique<juce::WavAudioFormat>();

        return std::make_unique<juce::AiffAudioFormat>();
    }

    // The writer takes integers left-justified in 32 bits (and float bits as they are).
    bool writeIntegers (juce::AudioFormat& format, juce::OutputStream* stream, const IntegerSamples& samples,
                        double sampleRate, int bitsPerSample)
    {
        // The writer takes over the stream and deletes it when it goes; only when no writer could
        // be made is that left to this function.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
            stream, sampleRate, static_cast<unsigned int> (samples.size()), bitsPerSample, {}, 0));

        if (writer == nullptr)
        {
            delete stream;
            return false;
        }

        // A 24-bit sample moves up by 8 bits, so 1 becomes 256; a 16-bit one moves by 16 and
        // becomes 65536.
        const auto shift = bitsPerSample == 32 ? 0 : 32 - bitsPerSample;
        IntegerSamples justified = samples;
        std::vector<const int*> channels;

        for (auto& channel : justified)
        {
            // Shifted as unsigned, since shifting a negative int left is undefined before C++20.
            // At 24 bits, -1 becomes -256.
            for (auto& sample : channel)
                sample = static_cast<int> (static_cast<juce::uint32> (sample) << shift);

            channels.push_back (channel.data());
        }

        // The writer counts its channels up to this null.
        channels.push_back (nullptr);
        // Needs at least one channel, and the others must be as long as the first.
        return writer->write (channels.data(), static_cast<int> (samples.front().size()));
    }
}

void writeIntegerAudioFile (const juce::File& file, FileType type, const IntegerSamples& samples, double sampleRate,
                            int bitsPerSample)
{
    // JUCE opens an existing file at its end, so the new audio would follow the old.
    file.deleteFile();
    const auto format = formatOf (type);
    ASSERT_TRUE (writeIntegers (*format, new juce::FileOutputStream (file), samples, sampleRate, bitsPerSample))
        << file.getFullPathName();
}

juce::MemoryBlock wavBytesOf (const IntegerSamples& samples, double sampleRate, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    juce::WavAudioFormat wav;
    // The stream is destroyed inside writeIntegers, which completes the header and trims bytes to
    // its final size before it is returned.
    EXPECT_TRUE (writeIntegers (wav, new juce::MemoryOutputStream (bytes, false), samples, sampleRate, bitsPerSample));
    return bytes;
}

IntegerSamples readIntegerSamples (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return {};
    }

    IntegerSamples samples (reader->numChannels, std::vector<int> (static_cast<size_t> (reader->lengthInSamples)));
    std::vector<int*> channels;

    for (auto& channel : samples)
        channels.push_back (channel.data());

    reader->read (channels.data(), static_cast<int> (channels.size()), 0, static_cast<int> (reader->lengthInSamples), false);
    // Undoes the left-justifying in writeIntegers: at 24 bits, -256 shifted right by 8 is -1
    // again. Float files keep their raw bits.
    const auto shift = reader->usesFloatingPointData ? 0 : 32 - static_cast<int> (reader->bitsPerSample);

    for (auto& channel : samples)
        for (auto& sample : channel)
            sample >>= shift;

    return samples;
}

void writeAudioFile (const juce::File& file, FileType type, const juce::AudioBuffer<float>& audio, double sampleRate,
                     int bitsPerSample)
{
    std::unique_ptr<juce::AudioFormat> format;

    if (type == FileType::wav)
        format = std::make_unique<juce::WavAudioFormat>();
    else
        format = std::make_unique<juce::AiffAudioFormat>();

    // Needs a path without a file, as a stream on an existing one starts at its end.
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk()) << file.getFullPathName();

    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), bitsPerSample, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream from here. Until this point the unique_ptr does, so a failed
    // check above still closes the file.
    stream.release();

    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

AudioFile readAudioFile (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    AudioFile result;

    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return result;
    }

    result.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // Integer files are scaled to floats here: the 24-bit value 4194304 reads as 0.5.
    reader->read (&result.audio, 0, result.audio.getNumSamples(), 0, true, true);
    result.sampleRate = reader->sampleRate;
    result.bitsPerSample = reader->bitsPerSample;
    result.floatingPoint = reader->usesFloatingPointData;
    return result;
}

// Compares the format and size, never the samples. A new field must be added to both lists, in the
// same place.
bool AudioFileShape::operator== (const AudioFileShape& other) const
{
    return std::tie (floatingPoint, bitsPerSample, sampleRate, numChannels, numFrames)
           == std::tie (other.floatingPoint, other.bitsPerSample, other.sampleRate, other.numChannels, other.numFrames);
}

AudioFileShape shapeOf (const AudioFile& file)
{
    return { file.floatingPoint, file.bitsPerSample, file.sampleRate, file.audio.getNumChannels(),
             file.audio.getNumSamples() };
}

// Lets GoogleTest print a mismatch readably, as in "integer 24-bit, 48000 Hz, 2 channels, 3000
// frames".
std::ostream& operator<< (std::ostream& out, const AudioFileShape& shape)
{
    return out << (shape.floatingPoint ? "float " : "integer ") << shape.bitsPerSample << "-bit, " << shape.sampleRate
               << " Hz, " << shape.numChannels << " channels, " << shape.numFrames << " frames";
}
