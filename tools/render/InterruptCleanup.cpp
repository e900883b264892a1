#include "InterruptCleanup.h"

#include <array>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    // The handler may only read what is complete: a slot's path is written before it is
    // marked in use, and unmarked before it is overwritten.
    struct Slot
    {
        volatile sig_atomic_t inUse = 0;
        char path[PATH_MAX] {};
    };

    std::array<Slot, 8> slots;

    // A file, or a folder with everything in it (links are removed, never followed), with
    // system calls only, as a signal handler may. Entries are read again from the start
    // until none is left, since removing them while reading may skip some.
    void removeTree (int parent, const char* name, int depthLeft)
    {
        if (unlinkat (parent, name, 0) == 0 || depthLeft == 0)
            return;

        const auto folder = openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

        if (folder < 0)
            return;

        for (auto removedAny = true; removedAny;)
        {
            removedAny = false;
            lseek (folder, 0, SEEK_SET);
            alignas (dirent64) char entries[4096];

            for (long length; (length = syscall (SYS_getdents64, folder, entries, sizeof (entries))) > 0;)
            {
                for (long offset = 0; offset < length;)
                {
                    const auto* entry = reinterpret_cast<const dirent64*> (entries + offset);
                    offset += entry->d_reclen;

                    if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                    {
                        removeTree (folder, entry->d_name, depthLeft - 1);
                        removedAny = true;
                    }
                }
            }
        }

        close (folder);
        unlinkat (parent, name, AT_REMOVEDIR);
    }

    extern "C" void removeAndEnd (int signalNumber)
    {
        for (auto& slot : slots)
            if (slot.inUse != 0)
                removeTree (AT_FDCWD, slot.path, 16);

        signal (signalNumber, SIG_DFL);
        raise (signalNumber);
    }
}

void removeUnfinishedFilesOnInterrupt()
{
    struct sigaction action
    {
    };
    action.sa_handler = removeAndEnd;
    sigemptyset (&action.sa_mask);

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&action.sa_mask, signalNumber);

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
        sigaction (signalNumber, &action, nullptr);

    // A FIFO whose reader went away fails the write (and so the run, with the reason)
    // instead of ending the process before it can clean up.
    signal (SIGPIPE, SIG_IGN);
}

void registerUnfinishedFile (const char* path)
{
    for (auto& slot : slots)
    {
        if (slot.inUse == 0 && std::strlen (path) < sizeof (slot.path))
        {
            std::strcpy (slot.path, path);
            slot.inUse = 1;
            return;
        }
    }
}

void forgetUnfinishedFile (const char* path)
{
    for (auto& slot : slots)
        if (slot.inUse != 0 && std::strcmp (slot.path, path) == 0)
            slot.inUse = 0;
}
