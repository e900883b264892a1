#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A filter-mode cell, which a right-click leaves to the editor's menu.
class ModeCell : public juce::ToggleButton
{
public:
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
