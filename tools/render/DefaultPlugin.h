#pragma once

#include <juce_core/juce_core.h>

// The Krellform.vst3 the tool hosts when no --plugin is given: the first that exists of,
// in order, the one beside its own real location (bin/../lib/vst3, wherever it was called
// from or linked to), the user's ~/.vst3, then the system's /usr/local/lib/vst3 and
// /usr/lib/vst3. Throws RenderError listing every place looked in.
juce::File findDefaultPlugin();
