#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// A file that appears complete or not at all. It is written to a temporary file beside
// the real file (after following links), which commit() renames over it. A pipe, a
// socket or a device (a FIFO, /dev/stdout, a shell's >(command), /dev/null) is not
// replaced: it is written into directly, as the bytes come; a terminal is refused.
// Every write, seek and close is checked; the temporary file goes when the object does,
// when commit() fails and when the run is interrupted.
class StagedFile
{
public:
    // Throws RenderError naming the target when it cannot be written.
    explicit StagedFile (const juce::File& target);
    ~StagedFile();

    // The stream into the file; call once. It may outlive nothing: destroy it (and
    // whatever owns it) before commit().
    std::unique_ptr<juce::OutputStream> openStream();

    // Throws RenderError with the first failure of any write, seek or close so far.
    void throwIfFailed() const;

    // Checks, then moves the finished file into place; throws RenderError on failure.
    void commit();

    struct WriteStatus
    {
        int error = 0;
        bool open = false;
    };

private:
    // The temporary file stays empty for a target written directly.
    juce::File target, real, temporary;
    bool committed = false;
    int descriptor = -1;
    WriteStatus status;

    JUCE_DECLARE_NON_COPYABLE (StagedFile)
};

// Names the file and the reason; for every file the tool writes.
[[noreturn]] void throwCannotWrite (const juce::File& file, const juce::String& reason);
