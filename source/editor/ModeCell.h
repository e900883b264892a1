#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A filter-mode cell, which a right-click leaves to the editor's menu, and which Space or
// Return selects while it has the keyboard's focus.
class ModeCell : public juce::ToggleButton
{
public:
    bool keyPressed (const juce::KeyPress& key) override
    {
        if (key != juce::KeyPress (juce::KeyPress::spaceKey) && key != juce::KeyPress (juce::KeyPress::returnKey))
            return false;

        triggerClick();
        return true;
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (!event.mods.isPopupMenu())
            ToggleButton::mouseDown (event);
    }

    void mouseUp (const juce::MouseEvent& event) override
    {
        if (!event.mods.isPopupMenu())
            ToggleButton::mouseUp (event);
    }
};
