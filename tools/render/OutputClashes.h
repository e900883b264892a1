#pragma once

#include "RenderOptions.h"

// Throws a command-line RenderError when a file the run writes is one it reads, or both
// outputs are one file, under whatever names (links, hard links, other spellings).
// Runs before anything is loaded or written, so a refused run changes nothing.
void refuseClashingFiles (const RenderOptions& options);

// Whether any file the run writes goes where this descriptor of the process goes (see
// writesWhere).
bool anyOutputWritesWhere (const RenderOptions& options, int descriptor);
