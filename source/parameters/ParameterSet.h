#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One of the processor's parameters, built from its row of the table.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& info);

// A processor whose parameters were made from the table's rows, in its order, holds each
// at its row's index and of its row's class.
juce::AudioParameterFloat& floatParameterOf (const juce::AudioProcessor& processor, int index);
juce::AudioParameterInt& intParameterOf (const juce::AudioProcessor& processor, int index);

// The value as the parameter holds it, whichever its class; the integers are whole.
float valueOf (const juce::AudioProcessor& processor, int index);
