#pragma once

#include <juce_core/juce_core.h>

// Hosts have always shown the float parameters with two decimals, cut to the room they
// offer (the framework's own default would now show seven); typed text is read as a
// plain number.
namespace ParameterText
{
    juce::String twoDecimals (float value, int maximumLength);
    float plainNumber (const juce::String& text);
}
