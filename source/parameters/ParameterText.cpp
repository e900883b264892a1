#include "ParameterText.h"

juce::String ParameterText::twoDecimals (float value, int maximumLength)
{
    const juce::String text (value, 2);
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

float ParameterText::plainNumber (const juce::String& text)
{
    return text.getFloatValue();
}
