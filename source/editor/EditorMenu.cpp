/*
 * Builds the editor's menu in list order, each heading ahead of its section's items.
 */
#include "EditorMenu.h"

juce::PopupMenu editorMenuOf (const std::vector<EditorMenuSection>& sections)
{
    juce::PopupMenu menu;

    for (const auto& section : sections)
    {
        menu.addSectionHeader (section.heading);
        section.addItems (menu);
    }

    return menu;
}
