#pragma once

#include "SignalSource.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <ostream>

// A WAV, RF64 or AIFF(-C) file, read as it is rendered: the frames it holds, never more.
// Throws RenderError naming the file when it is missing, no regular file, unreadable, in
// another format or encoding, or without audio frames; a file shorter than it claims is
// rendered as far as it goes, with a warning naming both lengths. An AIFF rate with a
// fraction is rounded to the nearest hertz, with a warning.
std::unique_ptr<SignalSource> openInputFile (const juce::File& file, std::ostream& warnings);
