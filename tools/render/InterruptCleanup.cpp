#include "InterruptCleanup.h"

#include <array>
#include <csignal>
#include <cstring>
#include <limits.h>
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

std::array<Slot, 4> slots;

extern "C" void removeAndEnd (int signalNumber)
{
    for (auto& slot : slots)
        if (slot.inUse != 0)
            unlink (slot.path);

    signal (signalNumber, SIG_DFL);
    raise (signalNumber);
}
}

void removeUnfinishedFilesOnInterrupt()
{
    struct sigaction action {};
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
