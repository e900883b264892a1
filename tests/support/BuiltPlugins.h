#pragma once

#include <juce_core/juce_core.h>

#include <ostream>
#include <vector>

// The built deliverables, as this build tree made them.
juce::String builtVst3();
juce::String builtVst2();
juce::String builtClap();
// Only in trees that build the LV2 bundle.
juce::String builtLv2();

// A built deliverable as a test's parameter: its name in the test names, where it is,
// and the format name the framework's hosting reports for it.
struct BuiltDeliverable
{
    const char* name;
    juce::String (*path)();
    const char* formatName;
};

// Names the case in the test framework's messages.
void PrintTo (const BuiltDeliverable& deliverable, std::ostream* out);

// Every plug-in format this tree built: the VST3, the VST2, the CLAP module and, where it
// is built, the LV2.
std::vector<BuiltDeliverable> builtPluginFormats();
