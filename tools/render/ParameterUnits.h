#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

// A hosted parameter's range in its own units: the numbers the plug-in itself shows at
// its two ends. VST2 hosts cannot ask for the text of an arbitrary value, only of the
// current one, so each reading sets the parameter first; the same method then serves
// every format. Values are set through the plug-in's own conversion instead (see
// setParameterInOwnUnits), since shown texts are rounded.
struct ParameterRange
{
    double start;
    double end;
    // Whether it shows only whole numbers (the integer parameters).
    bool wholeNumbers;
};

// By parameter index; empty for a parameter that does not show numbers. Reading moves
// every parameter and puts it back, so it is done once, before a state or any value is
// applied: putting back a value that did not come from its normalised form could move it.
using ParameterRanges = std::vector<std::optional<ParameterRange>>;
ParameterRanges readParameterRanges (juce::AudioPluginInstance& plugin);

// The ID the tool knows a parameter by: for this plug-in's parameters, their own IDs
// from its table ("Tone Post" is "tonepost"); for any other, the name in lower case
// without spaces.
juce::String parameterKey (juce::AudioProcessorParameter& parameter);

// A value in its own units as the tool prints it: "50", "12.5", "-0.25".
std::string formatNumber (double value);

// The unit of a parameter's numbers ("dB"): for this plug-in's parameters, the one its
// table gives; for any other, the label its plug-in reports. Empty when there is none.
juce::String unitOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter);

// The names of a parameter's numbered choices, by number: the filter mode's; empty for
// every other parameter.
juce::StringArray choiceNamesOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter);

// The current value as the plug-in shows it, with its unit ("12.00 dB") or, for a
// choice, its name ("2 (12dB/octave)").
juce::String shownValueOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter);

// Sets the parameter with this key to the value given in its own units, through the
// plug-in's own conversion from its units (the host's text-to-value request), so that
// its minimum and maximum are met exactly and any other value as nearly as the
// parameter can hold it. Throws RenderError naming the ID or value when either is not
// one the plug-in has.
void setParameterInOwnUnits (juce::AudioPluginInstance& plugin, const ParameterRanges& ranges, const juce::String& id,
                             const juce::String& value);
