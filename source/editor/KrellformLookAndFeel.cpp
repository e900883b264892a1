#include "KrellformLookAndFeel.h"

KrellformLookAndFeel::KrellformLookAndFeel()
{
    setColour (juce::Slider::trackColourId, juce::Colour (0xff323e40));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
}
