#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// A bar of the editor as a keyboard moves it too: the arrow keys step a hundredth of its
// length, Page Up and Page Down a tenth, Home and End go to its ends, each press one
// begin/value/end gesture to the host as a drag is. A right-click is left to the editor's
// menu and never starts a drag.
class BarSlider : public juce::Slider
{
public:
    BarSlider();

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    // Where a key sends the bar from its value, or nothing for a key the bar ignores.
    std::optional<double> valueAfter (const juce::KeyPress& key);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarSlider)
};
