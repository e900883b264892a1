#include "InterruptCleanup.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Never destroyed: the watching thread may still wait on them as the process exits.
    std::recursive_mutex& registryLock()
    {
        static auto* lock = new std::recursive_mutex;
        return *lock;
    }

    std::vector<std::string>& registeredPaths()
    {
        static auto* paths = new std::vector<std::string>;
        return *paths;
    }

    // What kill sends to end a process, as opposed to the faults (SIGSEGV, SIGBUS, SIGFPE,
    // SIGILL, SIGTRAP, SIGSYS, SIGABRT) that the code meets itself and that cannot wait
    // for another thread. SIGPIPE and SIGXFSZ are ignored instead.
    sigset_t interruptions()
    {
        sigset_t signals;
        sigemptyset (&signals);

        for (const auto signalNumber : { SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                                         SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR })
            sigaddset (&signals, signalNumber);

        for (auto signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber)
            sigaddset (&signals, signalNumber);

        return signals;
    }

    void removeRegisteredAndEnd (sigset_t signals)
    {
        int signalNumber = 0;

        if (sigwait (&signals, &signalNumber) != 0)
            return;

        // Held to the end: nothing new is created while the process goes.
        const std::lock_guard<std::recursive_mutex> hold (registryLock());

        // Links are removed, never followed.
        for (const auto& path : registeredPaths())
            juce::File (juce::String::fromUTF8 (path.c_str())).deleteRecursively();

        signal (signalNumber, SIG_DFL);
        pthread_sigmask (SIG_UNBLOCK, &signals, nullptr);
        raise (signalNumber);
    }
}

void removeUnfinishedFilesOnInterrupt()
{
    const auto signals = interruptions();
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);
    std::thread (removeRegisteredAndEnd, signals).detach();

    // A FIFO whose reader went away fails the write (and so the run, with the reason)
    // instead of ending the process before it can clean up.
    signal (SIGPIPE, SIG_IGN);

    // Likewise a file-size limit (ulimit -f) fails the write that passes it, as a full
    // disk does, instead of ending the process with its temporary file left behind.
    signal (SIGXFSZ, SIG_IGN);
}

void registerUnfinishedFile (const char* path)
{
    const std::lock_guard<std::recursive_mutex> hold (registryLock());
    registeredPaths().emplace_back (path);
}

void forgetUnfinishedFile (const char* path)
{
    const std::lock_guard<std::recursive_mutex> hold (registryLock());
    auto& paths = registeredPaths();
    paths.erase (std::remove (paths.begin(), paths.end(), std::string (path)), paths.end());
}

UnfinishedFilesLock::UnfinishedFilesLock()
    : lock (registryLock())
{
}
