#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A parameter and a value in its own units, set as a host sets it: normalised.
struct PlotSetting
{
    int index;
    float value;
};

inline void applySettings (juce::AudioProcessor& processor, const std::vector<PlotSetting>& settings)
{
    for (const auto& setting : settings)
    {
        const auto& info = parameterTable[setting.index];
        const juce::NormalisableRange<float> range (info.start, info.end, info.interval, info.skew, info.symmetricSkew);
        processor.getParameters()[setting.index]->setValue (range.convertTo0to1 (setting.value));
    }
}
