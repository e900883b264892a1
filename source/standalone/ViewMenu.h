#pragma once

#include "KrellformAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The application's View menu: the editor's own settings, as its context menu has them,
// and the zoom a step at a time, also by Ctrl + (or =), Ctrl - and Ctrl 0 (1x) anywhere in
// the window.
class ViewMenu : public juce::MenuBarModel,
                 public juce::KeyListener
{
public:
    explicit ViewMenu (KrellformAudioProcessorEditor& editorToControl);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int, int) override
    {
    }

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    void zoomBy (int steps);

    KrellformAudioProcessorEditor& editor;

    JUCE_DECLARE_NON_COPYABLE (ViewMenu)
};
