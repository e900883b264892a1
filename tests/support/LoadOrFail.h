#pragma once

#include "HostedPlugin.h"

#include <memory>

// A plug-in file hosted as the render tool hosts it; fails the calling test (and returns
// null) when the file does not load. Needs a message manager
// (juce::ScopedJuceInitialiser_GUI) on this thread.
std::unique_ptr<HostedPlugin> loadOrFail (const juce::File& pluginFile, double sampleRate = 44100.0, int blockSize = 512);
