#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One of the processor's parameters, built from its row of the table.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterInfo& info);
