/*
 * Loads a file into memory under a size limit and turns each refusal into a message. The type and
 * size are checked by name first, then the type again on the open descriptor, and the read loop
 * enforces the limit once more on the bytes that arrive. Small wrappers give the Windows and POSIX
 * calls the same names, so the reading function itself has no platform branches. The descriptor is
 * closed on every path after a successful open.
 */
#include "BoundedFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#if JUCE_WINDOWS
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{
    juce::String sizeText (juce::int64 bytes)
    {
        // Whole multiples read as MiB, anything else stays exact: 16777216 gives "16 MiB", 1000000
        // gives "1000000 bytes".
        return bytes % (1024 * 1024) == 0 ? juce::String (bytes / (1024 * 1024)) + " MiB" : juce::String (bytes) + " bytes";
    }

    juce::String kindProblem (bool isFolder)
    {
        return isFolder ? "it is a directory" : "it must be a regular file, not a pipe, device or socket";
    }

#if JUCE_WINDOWS
    using FileStatus = struct _stat64;

    int statusOf (const juce::File& file, FileStatus& status)
    {
        return _wstat64 (file.getFullPathName().toWideCharPointer(), &status);
    }

    int openForReading (const juce::File& file)
    {
        // Without _O_BINARY the runtime would translate line endings and could take a Ctrl-Z byte
        // for the end of the file.
        return _wopen (file.getFullPathName().toWideCharPointer(), _O_RDONLY | _O_BINARY);
    }

    int statusOf (int descriptor, FileStatus& status)
    {
        return _fstat64 (descriptor, &status);
    }

    int readSome (int descriptor, char* into, size_t size)
    {
        return _read (descriptor, into, static_cast<unsigned int> (size));
    }

    void closeFile (int descriptor)
    {
        _close (descriptor);
    }
#else
    using FileStatus = struct stat;

    int statusOf (const juce::File& file, FileStatus& status)
    {
        return stat (file.getFullPathName().toRawUTF8(), &status);
    }

    // Not blocking: a FIFO put in the file's place after it was looked at opens at once
    // and is then refused like the others.
    int openForReading (const juce::File& file)
    {
        return open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }

    int statusOf (int descriptor, FileStatus& status)
    {
        return fstat (descriptor, &status);
    }

    ssize_t readSome (int descriptor, char* into, size_t size)
    {
        return read (descriptor, into, size);
    }

    void closeFile (int descriptor)
    {
        close (descriptor);
    }
#endif

    bool isRegular (const FileStatus& status)
    {
        // The type shares st_mode with the permission bits, so it is masked out before the
        // comparison.
        return (status.st_mode & S_IFMT) == S_IFREG;
    }

    bool isFolder (const FileStatus& status)
    {
        return (status.st_mode & S_IFMT) == S_IFDIR;
    }
}

juce::Result readBoundedFile (const juce::File& file, const juce::String& what, juce::int64 limit,
                              juce::MemoryBlock& bytes)
{
    const auto path = file.getFullPathName();
    const auto cannotRead = [&] (const juce::String& reason) {
        return juce::Result::fail ("cannot read " + what + " " + path + ": " + reason);
    };
    const auto tooLarge = [&] {
        return cannotRead ("it is larger than the " + sizeText (limit) + " a " + what + " may hold");
    };

    FileStatus status = {};

    if (statusOf (file, status) != 0)
        return errno == ENOENT ? juce::Result::fail (what + " not found: " + path) : cannotRead (std::strerror (errno));

    if (!isRegular (status))
        return cannotRead (kindProblem (isFolder (status)));

    if (status.st_size > limit)
        return tooLarge();

    const auto descriptor = openForReading (file);

    if (descriptor < 0)
        return cannotRead (std::strerror (errno));

    // The name may lead to another file by now, so the open one is asked again; its size also
    // replaces the earlier one below.
    if (statusOf (descriptor, status) != 0 || !isRegular (status))
    {
        closeFile (descriptor);
        return cannotRead (kindProblem (isFolder (status)));
    }

    // Up to one byte past the limit, which tells a file that grew from one that is full;
    // room as the file says it needs, more only when it goes on.
    const auto most = static_cast<size_t> (limit) + 1;
    // The spare byte lets the end be seen without growing: a 100-byte file gets 101, the first
    // read can fill 100 and the next returns 0.
    bytes.setSize (std::min (most, static_cast<size_t> (status.st_size) + 1));
    size_t filled = 0;
    auto error = 0;

    while (filled < most)
    {
        // A full buffer must grow before the next read, since a request for zero bytes would
        // return 0 and pass for the end of the file.
        if (filled == bytes.getSize())
            bytes.setSize (std::min (most, bytes.getSize() * 2));

        const auto got = readSome (descriptor, static_cast<char*> (bytes.getData()) + filled, bytes.getSize() - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
        {
            // Kept here because closing the descriptor may change errno.
            error = got < 0 ? errno : 0;
            break;
        }

        filled += static_cast<size_t> (got);
    }

    closeFile (descriptor);

    if (error != 0)
        return cannotRead (std::strerror (error));

    // The loop stops at limit + 1 bytes, so a file of exactly limit bytes still passes.
    if (static_cast<juce::int64> (filled) > limit)
        return tooLarge();

    // Drops the unused room; an empty file ends as an empty block and succeeds.
    bytes.setSize (filled);
    return juce::Result::ok();
}
