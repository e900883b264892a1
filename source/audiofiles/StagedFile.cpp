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
#include <functional>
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

        // Closes its own copy of the descriptor: a file system may report a failed write
        // only there.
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
    // staged beside it. The last six characters are for mkostemp to fill.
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

namespace
{
    // The file an open descriptor holds, as a path that linkat can follow.
    std::string pathOfDescriptor (int descriptor)
    {
        return "/proc/self/fd/" + std::to_string (descriptor);
    }

    // Gives the open unnamed file a name; false with errno set when it cannot.
    bool linkDescriptor (int descriptor, const char* name)
    {
        if (linkat (AT_FDCWD, pathOfDescriptor (descriptor).c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
            return true;

        // Without /proc, the direct way, which needs a privilege.
        const auto viaProc = errno;

        if (viaProc == ENOENT && linkat (descriptor, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0)
            return true;

        errno = viaProc;
        return false;
    }

    // A new hidden name beside the real file for what link makes there; empty with errno
    // set when it cannot be made. Registered for removal on a signal.
    std::string hiddenNameFor (const juce::File& real, const std::function<bool (const char*)>& link)
    {
        const auto pattern = temporaryPattern (real);
        const juce::String letters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            auto name = pattern;

            for (auto i = name.size() - 6; i < name.size(); ++i)
                name[i] = static_cast<char> (letters[juce::Random::getSystemRandom().nextInt (letters.length())]);

            if (link (name.c_str()))
            {
                registerUnfinishedFile (name.c_str());
                return name;
            }

            if (errno != EEXIST)
                return {};
        }

        return {};
    }

    void removeHiddenName (const std::string& name)
    {
        unlink (name.c_str());
        forgetUnfinishedFile (name.c_str());
    }

    // So that the new names survive a power cut once the run says it wrote them.
    void syncFolder (const juce::File& folder)
    {
        const auto opened = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

        if (opened >= 0)
        {
            fsync (opened);
            ::close (opened);
        }
    }

    bool existsAsRegularFile (const juce::File& file)
    {
        struct stat info = {};
        return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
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

    const auto folder = real.getParentDirectory();

    if (!folder.isDirectory())
        throwCannotWrite (target, "there is no folder " + folder.getFullPathName());

    if (exists && access (real.getFullPathName().toRawUTF8(), W_OK) != 0)
        throwCannotWrite (target, "not allowed to write it (" + errorText (errno) + ")");

    // The finished file keeps the permissions of the one it replaces.
    const auto mode = exists ? (info.st_mode & 07777) : modeForNewFiles();
    descriptor = open (folder.getFullPathName().toRawUTF8(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    unnamed = descriptor >= 0;

    // A file system without unnamed files says so with EOPNOTSUPP; a kernel without them
    // takes the flag for a folder to open.
    if (!unnamed && (errno == EOPNOTSUPP || errno == EISDIR))
    {
        auto pattern = temporaryPattern (real);
        const UnfinishedFilesLock untilRegistered;
        descriptor = mkostemp (pattern.data(), O_CLOEXEC);

        if (descriptor >= 0)
        {
            temporary = juce::File (juce::String::fromUTF8 (pattern.c_str()));
            registerUnfinishedFile (pattern.c_str());
        }
    }

    if (descriptor < 0)
        throwCannotWrite (target, "cannot create a file in " + folder.getFullPathName() + " (" + errorText (errno) + ")");

    fchmod (descriptor, mode);
}

StagedFile::~StagedFile()
{
    if (descriptor >= 0)
        ::close (descriptor);

    if (!committed && temporary != juce::File())
        removeHiddenName (temporary.getFullPathName().toStdString());
}

std::unique_ptr<juce::OutputStream> StagedFile::openStream()
{
    jassert (descriptor >= 0 && !status.open);

    // A stream's reader sees its end when the stream closes; a file is kept open to be
    // synced and named.
    if (isStream())
        return std::make_unique<CheckedStream> (std::exchange (descriptor, -1), status);

    const auto copy = fcntl (descriptor, F_DUPFD_CLOEXEC, 0);

    if (copy < 0)
        throwCannotWrite (target, errorText (errno));

    return std::make_unique<CheckedStream> (copy, status);
}

void StagedFile::throwIfFailed() const
{
    if (status.error != 0)
        throwCannotWrite (target, errorText (status.error));
}

bool StagedFile::isStream() const
{
    return !unnamed && temporary == juce::File();
}

void StagedFile::sync() const
{
    jassert (!status.open);
    throwIfFailed();

    if (!isStream() && fsync (descriptor) != 0)
        throwCannotWrite (target, errorText (errno));
}

// Puts one file in place and knows how to take it back out while the others are placed.
class StagedFile::Placing
{
public:
    Placing (StagedFile& stagedFile, bool replacesAFile)
        : file (stagedFile), replaces (replacesAFile)
    {
    }

    void place()
    {
        const auto realPath = file.real.getFullPathName().toStdString();

        if (file.unnamed && !replaces)
        {
            if (linkDescriptor (file.descriptor, realPath.c_str()))
            {
                madeNew = true;
                return;
            }

            // Made by someone else since the run started: replaced like any other file.
            if (errno != EEXIST)
                failed (errno);

            replaces = true;
        }

        // A hard link to the older file, so that it can be put back if a later file fails;
        // a file system without hard links gets none.
        if (replaces)
            backup = hiddenNameFor (file.real, [&] (const char* name) { return link (realPath.c_str(), name) == 0; });

        // rename replaces the older file in one step, which linkat cannot.
        auto finished = file.temporary.getFullPathName().toStdString();

        if (file.unnamed)
        {
            finished = hiddenNameFor (file.real, [&] (const char* name) { return linkDescriptor (file.descriptor, name); });

            if (finished.empty())
                failed (errno);
        }

        if (rename (finished.c_str(), realPath.c_str()) != 0)
        {
            const auto error = errno;

            if (file.unnamed)
                removeHiddenName (finished);

            failed (error);
        }

        forgetUnfinishedFile (finished.c_str());
        madeNew = !replaces;
    }

    void takeBack()
    {
        const auto realPath = file.real.getFullPathName().toStdString();

        if (!backup.empty())
        {
            rename (backup.c_str(), realPath.c_str());
            forgetUnfinishedFile (backup.c_str());
            backup.clear();
        }
        else if (madeNew)
            unlink (realPath.c_str());
    }

    void keep()
    {
        if (!backup.empty())
            removeHiddenName (backup);

        file.committed = true;
        syncFolder (file.real.getParentDirectory());
    }

private:
    [[noreturn]] void failed (int error)
    {
        throwCannotWrite (file.target, "the finished file could not be put in place (" + errorText (error) + ")");
    }

    StagedFile& file;
    bool replaces;
    bool madeNew = false;
    std::string backup;
};

void StagedFile::commitTogether (const std::vector<StagedFile*>& files)
{
    for (auto* file : files)
        file->sync();

    const UnfinishedFilesLock untilAllArePlaced;
    std::vector<Placing> placings;
    placings.reserve (files.size());

    // Files that replace none go first: taking them back loses nothing.
    for (const auto replacing : { false, true })
        for (auto* file : files)
            if (!file->isStream() && existsAsRegularFile (file->real) == replacing)
                placings.emplace_back (*file, replacing);

    size_t placed = 0;

    try
    {
        for (; placed < placings.size(); ++placed)
            placings[placed].place();
    }
    catch (const RenderError&)
    {
        // The one that failed has undone itself, but may have made a backup of its own.
        for (auto i = placed + 1; i-- > 0;)
            placings[i].takeBack();

        throw;
    }

    for (auto& placing : placings)
        placing.keep();

    for (auto* file : files)
        file->committed = true;
}
