#pragma once

// SIGINT, SIGTERM and SIGHUP remove the unfinished files and scratch folders registered
// here and then end
// the process by that signal, so the caller's shell sees it was interrupted. A closed
// pipe becomes a failed write.
void removeUnfinishedFilesOnInterrupt();

// For the files being written and the scratch folders (removed with all they hold): at
// most a few at once. The path is copied.
void registerUnfinishedFile (const char* path);
void forgetUnfinishedFile (const char* path);
