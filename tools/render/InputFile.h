#pragma once

#include "SignalSource.h"

#include <juce_core/juce_core.h>

#include <memory>

// A WAV or AIFF file, read as it is rendered. Throws RenderError naming the file when it
// is missing, unreadable or in another format.
std::unique_ptr<SignalSource> openInputFile (const juce::File& file);
