#pragma once

#include <juce_core/juce_core.h>

// Where the tool looks for Krellform.vst3 when no --plugin is given, in order: beside
// its own real location (bin/../lib/vst3, wherever it was called from or linked to),
// then the user's ~/.vst3, then the system's /usr/lib/vst3 and /usr/local/lib/vst3.
juce::Array<juce::File> defaultPluginSearchOrder();

// The first of those that exists; throws RenderError listing every place looked in.
juce::File findDefaultPlugin();
