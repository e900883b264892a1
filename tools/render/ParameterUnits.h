#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// A hosted parameter seen in its own units: the numbers the plug-in itself shows for its
// values. VST2 hosts cannot ask for the text of an arbitrary value, only of the current
// one, so every reading sets the parameter first; the same method then serves both
// formats.
class ParameterUnits
{
public:
    explicit ParameterUnits (juce::AudioProcessorParameter& parameterToRead);

    // The number the plug-in shows at this normalised value, if it shows one.
    std::optional<double> shownAt (float normalisedValue);

    struct Range
    {
        double start;
        double end;
    };

    std::optional<Range> getRange();

    // The normalised value at which the plug-in shows the number closest to this one.
    // The shown values must rise or fall steadily across the range, as they do for
    // every continuous or stepped parameter.
    float normalisedFor (double value, Range range);

private:
    juce::AudioProcessorParameter& parameter;
};

// The ID the tool knows a parameter by: the name in lower case without spaces, which
// for this plug-in is its own parameter ID ("Gain in" is "gainin").
juce::String parameterKey (juce::AudioProcessorParameter& parameter);

// A value in its own units as the tool prints it: "50", "12.5", "-0.25".
std::string formatNumber (double value);

// Sets the parameter with this key to the value given in its own units. Throws
// RenderError naming the ID or value when either is not one the plug-in has.
void setParameterInOwnUnits (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value);
