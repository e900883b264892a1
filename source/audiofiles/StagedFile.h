#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// A file that appears complete or not at all, and together with the run's other outputs.
// It is written as an unnamed file in the folder of the real file (after following
// links), which is given its name only once it is complete and on the disk: no death of
// the process, SIGKILL and a power cut included, leaves a partial file under any name.
// Where the file system has no unnamed files, it is written under a hidden temporary
// name beside the real file instead, which goes when the object does, when the commit
// fails and on every signal that ends the run.
// A pipe, a socket or a device (a FIFO, /dev/stdout, a shell's >(command), /dev/null)
// is not replaced: it is written into directly, as the bytes come; a terminal is
// refused. Every write, seek, sync and close is checked.
class StagedFile
{
public:
    // Throws RenderError naming the target when it cannot be written.
    explicit StagedFile (const juce::File& target);
    ~StagedFile();

    // The stream into the file; call once, and destroy the stream (and whatever owns
    // it) before the commit.
    std::unique_ptr<juce::OutputStream> openStream();

    // Throws RenderError with the first failure of any write, seek or close so far.
    void throwIfFailed() const;

    // Checks every file, then moves them all into place, or none: a failure puts back
    // what was there before and throws RenderError naming the file. A signal that ends
    // the run waits until it is done.
    static void commitTogether (const std::vector<StagedFile*>& files);

    struct WriteStatus
    {
        int error = 0;
        bool open = false;
    };

private:
    class Placing;

    bool isStream() const;
    void sync() const;

    juce::File target, real;
    // The hidden name, only where the file system has no unnamed files.
    juce::File temporary;
    bool unnamed = false;
    bool committed = false;
    int descriptor = -1;
    WriteStatus status;

    JUCE_DECLARE_NON_COPYABLE (StagedFile)
};

// Names the file and the reason; for every file the tool writes.
[[noreturn]] void throwCannotWrite (const juce::File& file, const juce::String& reason);
