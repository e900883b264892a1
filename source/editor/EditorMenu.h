#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The editor's context menu, where every setting of the editor itself lives: one section
// per setting, under its heading, each adding its own items. A new setting is one more
// section in the editor's list.
struct EditorMenuSection
{
    juce::String heading;
    std::function<void (juce::PopupMenu&)> addItems;
};

juce::PopupMenu editorMenuOf (const std::vector<EditorMenuSection>& sections);
