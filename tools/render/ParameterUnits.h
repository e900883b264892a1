#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// A hosted parameter seen in its own units: the numbers the plug-in itself shows for its
// values. VST2 hosts cannot ask for the text of an arbitrary value, only of the current
// one, so every reading sets the parameter first; the same method then serves every
// format. Only the range is read this way: values are set through the plug-in's own
// conversion (see setParameterInOwnUnits), since shown texts are rounded.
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

    // Whether the plug-in shows only whole numbers for it (its integer parameters).
    bool showsWholeNumbers();

private:
    juce::AudioProcessorParameter& parameter;
};

// The ID the tool knows a parameter by: the name in lower case without spaces, which
// for this plug-in is its own parameter ID ("Gain in" is "gainin").
juce::String parameterKey (juce::AudioProcessorParameter& parameter);

// A value in its own units as the tool prints it: "50", "12.5", "-0.25".
std::string formatNumber (double value);

// Sets the parameter with this key to the value given in its own units, through the
// plug-in's own conversion from its units (the host's text-to-value request), so that
// its minimum and maximum are met exactly and any other value as nearly as the
// parameter can hold it. Throws RenderError naming the ID or value when either is not
// one the plug-in has.
void setParameterInOwnUnits (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value);
