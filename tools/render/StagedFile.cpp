#include "StagedFile.h"

#include "FileIdentity.h"
#include "InterruptCleanup.h"
#include "RenderError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    juce::String errorText (int error)
    {
        return std::strerror (error);
    }

    bool writeFully (int descriptor, const void* data, size_t size, int& error)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (size > 0)
        {
            const auto written = ::write (descriptor, bytes, size);

            if (written < 0 && errno == EINTR)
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

    bool isSpecialFile (const struct stat& info)
    {
        return S_ISFIFO (info.st_mode) || S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode);
    }

    mode_t modeForNewFiles()
    {
        const auto mask = umask (0);
        umask (mask);
        return 0666 & ~mask;
    }

    void copyInto (const juce::File& from, const juce::File& into, const juce::File& target)
    {
        const auto source = open (from.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        const auto destination = open (into.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);

        if (source < 0 || destination < 0)
        {
            const auto error = errno;
            if (source >= 0) ::close (source);
            if (destination >= 0) ::close (destination);
            throwCannotWrite (target, errorText (error));
        }

        char chunk[65536];
        int error = 0;

        for (;;)
        {
            const auto length = ::read (source, chunk, sizeof (chunk));

            if (length < 0 && errno == EINTR)
                continue;

            if (length < 0)
                error = errno;

            if (length <= 0 || !writeFully (destination, chunk, static_cast<size_t> (length), error))
                break;
        }

        ::close (source);

        if (::close (destination) != 0 && error == 0)
            error = errno;

        if (error != 0)
            throwCannotWrite (target, errorText (error));
    }
}

void throwCannotWrite (const juce::File& file, const juce::String& reason)
{
    throw renderFailed ("cannot write " + file.getFullPathName().toStdString() + ": " + reason.toStdString());
}

StagedFile::StagedFile (const juce::File& targetFile)
    : target (targetFile), real (resolveLinks (targetFile))
{
    struct stat info = {};
    const auto exists = stat (real.getFullPathName().toRawUTF8(), &info) == 0;

    if (exists && S_ISDIR (info.st_mode))
        throwCannotWrite (target, "it is a directory");

    if (!real.getParentDirectory().isDirectory())
        throwCannotWrite (target, "there is no folder " + real.getParentDirectory().getFullPathName());

    if (exists && access (real.getFullPathName().toRawUTF8(), W_OK) != 0)
        throwCannotWrite (target, "not allowed to write it (" + errorText (errno) + ")");

    intoSpecialFile = exists && isSpecialFile (info);

    // A device or FIFO cannot take the finished file's place, and its folder (/dev) is
    // no place for unfinished files.
    const auto folder = intoSpecialFile ? juce::File::getSpecialLocation (juce::File::tempDirectory)
                                        : real.getParentDirectory();
    auto pattern = folder.getChildFile ("." + real.getFileName() + ".unfinished-XXXXXX").getFullPathName().toStdString();
    const UnfinishedFilesLock untilRegistered;
    temporaryDescriptor = mkostemp (pattern.data(), O_CLOEXEC);

    if (temporaryDescriptor < 0)
        throwCannotWrite (target, "cannot create a file in " + folder.getFullPathName() + " (" + errorText (errno) + ")");

    temporary = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    registerUnfinishedFile (pattern.c_str());

    // The finished file keeps the permissions of the one it replaces.
    fchmod (temporaryDescriptor, exists && !intoSpecialFile ? (info.st_mode & 07777) : modeForNewFiles());
}

StagedFile::~StagedFile()
{
    if (temporaryDescriptor >= 0)
        ::close (temporaryDescriptor);

    if (!committed)
    {
        unlink (temporary.getFullPathName().toRawUTF8());
        forgetUnfinishedFile (temporary.getFullPathName().toRawUTF8());
    }
}

std::unique_ptr<juce::OutputStream> StagedFile::openStream()
{
    jassert (temporaryDescriptor >= 0);
    const auto descriptor = std::exchange (temporaryDescriptor, -1);
    return std::make_unique<CheckedStream> (descriptor, status);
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

    if (intoSpecialFile)
    {
        copyInto (temporary, real, target);
        unlink (temporary.getFullPathName().toRawUTF8());
    }
    else if (rename (temporary.getFullPathName().toRawUTF8(), real.getFullPathName().toRawUTF8()) != 0)
    {
        throwCannotWrite (target, "the finished file could not be moved into place (" + errorText (errno) + ")");
    }

    committed = true;
    forgetUnfinishedFile (temporary.getFullPathName().toRawUTF8());
}
