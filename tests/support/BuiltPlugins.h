#pragma once

#include <juce_core/juce_core.h>

// The built deliverables, as this build tree made them.
juce::String builtVst3();
juce::String builtVst2();
// Only in trees that build the LV2 bundle.
juce::String builtLv2();
