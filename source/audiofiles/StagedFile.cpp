#include "StagedFile.h"

#include "FileIdentity.h"
#include "InterruptCleanup.h"
#include "RenderError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String errorText (int error)
    {
        return std::strerror (error);
    }

    // A pipe or socket shared with a process that made it non-blocking may be full for a
    // while: then the write waits until there is room.
    bool waitUntilWritable (int descriptor)
    {
        pollfd watched { descriptor, POLLOUT, 0 };

        while (poll (&watched, 1, -1) < 0)
            if (errno != EINTR)
                return false;

        return true;
    }

    bool writeFully (int descriptor, const void* data, size_t size, int& error)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (descriptor, bytes, size);

            if (written < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable (descriptor))))
                continue;

            if (written <= 0)
            {
                error = written < 0 ? errno : ENOSPC;
                return false;
            }

            bytes += written;
            size -= static_cast<size_t> (written);
        }

        return true;
    }

    // Unbuffered, so a failure is known at the write that meets it; the WAV writer hands
    // over a whole block at a time.
    class CheckedStream : public juce::OutputStream
    {
    public:
        CheckedStream (int fileDescriptor, StagedFile::WriteStatus& writeStatus)
            : descriptor (fileDescriptor), status (writeStatus)
        {
            status.open = true;
        }

        ~CheckedStream() override
        {
            if (::close (descriptor) != 0)
                fail (errno);

            status.open = false;
        }

        void flush() override
        {
        }

        bool setPosition (juce::int64 newPosition) override
        {
            if (lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) < 0)
                return fail (errno);

            position = newPosition;
            return true;
        }

        juce::int64 getPosition() override
        {
            return position;
        }

        bool write (const void* data, size_t numBytes) override
        {
            int error = 0;

            if (!writeFully (descriptor, data, numBytes, error))
                return fail (error);

            position += static_cast<juce::int64> (numBytes);
            return true;
        }

    private:
        bool fail (int error)
        {
            if (status.error == 0)
                status.error = error;

            return false;
        }

        int descriptor;
        StagedFile::WriteStatus& status;
        juce::int64 position = 0;
    };

    mode_t modeForNewFiles()
    {
        const auto mask = umask (0);
        umask (mask);
        return 0666 & ~mask;
    }

    // A socket cannot be opened by its name, only shared through a descriptor that this
    // process holds for it (as /dev/stdout names descriptor 1).
    int descriptorHolding (const struct stat& info)
    {
        auto* descriptors = opendir ("/proc/self/fd");

        if (descriptors == nullptr)
            return -1;

        auto found = -1;

        while (auto* entry = readdir (descriptors))
        {
            struct stat held = {};
            const auto candidate = std::atoi (entry->d_name);

            if (candidate != dirfd (descriptors) && entry->d_name[0] != '.' && fstat (candidate, &held) == 0
                && held.st_dev == info.st_dev && held.st_ino == info.st_ino)
            {
                found = candidate;
                break;
            }
        }

        closedir (descriptors);
        return found < 0 ? -1 : fcntl (found, F_DUPFD_CLOEXEC, 0);
    }

    int openForWriting (const juce::File& target, const struct stat& info)
    {
        if (S_ISSOCK (info.st_mode))
        {
            const auto shared = descriptorHolding (info);

            if (shared < 0)
                throwCannotWrite (target, "it is a socket that this process was not given");

            return shared;
        }

        const auto opened = open (target.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);

        if (opened < 0)
            throwCannotWrite (target, errorText (errno));

        if (isatty (opened))
        {
            ::close (opened);
            throwCannotWrite (target, "it is a terminal (send the audio into a file or a pipe)");
        }

        return opened;
    }

    // The target's own name as far as the folder's longest name allows after the dot
    // and the suffix, cut on a whole UTF-8 character: any name the folder takes can be
    // staged beside it.
    std::string temporaryPattern (const juce::File& real)
    {
        const std::string suffix = ".unfinished-XXXXXX";
        const auto folder = real.getParentDirectory().getFullPathName();
        const auto longestName = pathconf (folder.toRawUTF8(), _PC_NAME_MAX);
        const auto room = static_cast<size_t> (longestName > 0 ? longestName : NAME_MAX) - 1 - suffix.size();

        const auto name = real.getFileName().toStdString();
        auto cut = std::min (room, name.size());

        while (cut > 0 && cut < name.size() && (static_cast<unsigned char> (name[cut]) & 0xc0) == 0x80)
            --cut;

        return real.getParentDirectory().getChildFile ("." + juce::String::fromUTF8 (name.data(), static_cast<int> (cut))).getFullPathName().toStdString()
               + suffix;
    }
}

void throwCannotWrite (const juce::File& file, const juce::String& reason)
{
    throw renderFailed ("cannot write " + file.getFullPathName().toStdString() + ": " + reason.toStdString());
}

StagedFile::StagedFile (const juce::File& targetFile)
    : target (targetFile), real (resolveLinks (targetFile))
{
    // The path as the system follows it, through every kind of link, /proc's included.
    struct stat info = {};
    const auto exists = stat (target.getFullPathName().toRawUTF8(), &info) == 0;

    if (!exists && errno != ENOENT)
        throwCannotWrite (target, errorText (errno));

    if (exists && S_ISDIR (info.st_mode))
        throwCannotWrite (target, "it is a directory");

    if (exists && !S_ISREG (info.st_mode))
    {
        descriptor = openForWriting (target, info);
        return;
    }

    if (!real.getParentDirectory().isDirectory())
        throwCannotWrite (target, "there is no folder " + real.getParentDirectory().getFullPathName());

    if (exists && access (real.getFullPathName().toRawUTF8(), W_OK) != 0)
        throwCannotWrite (target, "not allowed to write it (" + errorText (errno) + ")");

    auto pattern = temporaryPattern (real);
    const UnfinishedFilesLock untilRegistered;
    descriptor = mkostemp (pattern.data(), O_CLOEXEC);

    if (descriptor < 0)
        throwCannotWrite (target, "cannot create a file in " + real.getParentDirectory().getFullPathName() + " ("
                                      + errorText (errno) + ")");

    temporary = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    registerUnfinishedFile (pattern.c_str());

    // The finished file keeps the permissions of the one it replaces.
    fchmod (descriptor, exists ? (info.st_mode & 07777) : modeForNewFiles());
}

StagedFile::~StagedFile()
{
    if (descriptor >= 0)
        ::close (descriptor);

    if (!committed && temporary != juce::File())
    {
        unlink (temporary.getFullPathName().toRawUTF8());
        forgetUnfinishedFile (temporary.getFullPathName().toRawUTF8());
    }
}

std::unique_ptr<juce::OutputStream> StagedFile::openStream()
{
    jassert (descriptor >= 0);
    return std::make_unique<CheckedStream> (std::exchange (descriptor, -1), status);
}

void StagedFile::throwIfFailed() const
{
    if (status.error != 0)
        throwCannotWrite (target, errorText (status.error));
}

void StagedFile::commit()
{
    jassert (!status.open);
    throwIfFailed();

    if (temporary == juce::File())
    {
        committed = true;
        return;
    }

    if (rename (temporary.getFullPathName().toRawUTF8(), real.getFullPathName().toRawUTF8()) != 0)
        throwCannotWrite (target, "the finished file could not be moved into place (" + errorText (errno) + ")");

    committed = true;
    forgetUnfinishedFile (temporary.getFullPathName().toRawUTF8());
}
