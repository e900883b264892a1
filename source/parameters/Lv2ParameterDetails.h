#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the LV2 description adds to a parameter beyond its name, range and default: the
// unit of its number or, for the filter mode, its named choices. Turtle predicates, each
// line starting " ;\n\t", which the LV2 wrapper writes into dsp.ttl
// (patches/juce/05-lv2-host-reports.patch).
juce::String krellformLv2ParameterDetails (const juce::AudioProcessorParameter& parameter);
