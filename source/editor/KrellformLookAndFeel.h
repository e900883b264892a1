#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's dark scheme with two changes for the bar sliders: the value fill takes
// the artwork's slot colour, and the bars get no outline, so the artwork's frames show.
class KrellformLookAndFeel : public juce::LookAndFeel_V4
{
public:
    KrellformLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KrellformLookAndFeel)
};
