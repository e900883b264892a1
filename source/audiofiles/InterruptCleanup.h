#pragma once

#include <mutex>

// Every signal that would end the process and can be caught (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, the real-time signals, ...) removes the unfinished
// files and scratch folders registered here (a folder with all it holds) and then ends
// the process by that signal, so the caller's shell sees it was interrupted. Called
// first in main, before any other thread starts: every thread then leaves these signals
// to one thread of their own, which cannot run in the middle of a registration. A closed
// pipe and a file-size limit become failed writes.
void removeUnfinishedFilesOnInterrupt();

// The path is copied. A file is registered by whoever creates it, while holding an
// UnfinishedFilesLock from before it is created, so an interruption never misses it.
void registerUnfinishedFile (const char* path);
void forgetUnfinishedFile (const char* path);

// While it lives, an interruption waits.
class UnfinishedFilesLock
{
public:
    UnfinishedFilesLock();

private:
    std::unique_lock<std::recursive_mutex> lock;
};
