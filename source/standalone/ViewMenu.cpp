/*
 * Builds the menu anew on each request and turns key presses into the same zoom steps; both routes
 * end in the editor's chooseZoom, so no zoom is stored here.
 */
#include "ViewMenu.h"

#include "ZoomSteps.h"

ViewMenu::ViewMenu (KrellformAudioProcessorEditor& editorToControl)
    : editor (editorToControl)
{
}

juce::StringArray ViewMenu::getMenuBarNames()
{
    return { "View" };
}

juce::PopupMenu ViewMenu::getMenuForIndex (int, const juce::String&)
{
    auto menu = editorMenuOf (editor.menuSections());
    menu.addSeparator();

    const auto addStep = [&menu] (const char* name, const char* shortcut, bool enabled, std::function<void()> action) {
        juce::PopupMenu::Item item (name);
        // Only text shown beside the item; keyPressed does the work, so the two must be changed
        // together.
        item.shortcutKeyDescription = shortcut;
        menu.addItem (item.setEnabled (enabled).setAction (std::move (action)));
    };

    addStep ("Zoom in", "Ctrl++", editor.getZoom() < ZoomSteps::largest, [this] { zoomBy (1); });
    addStep ("Zoom out", "Ctrl+-", editor.getZoom() > ZoomSteps::smallest, [this] { zoomBy (-1); });
    addStep ("Actual size", "Ctrl+0", true, [this] { editor.chooseZoom (ZoomSteps::smallest); });
    return menu;
}

bool ViewMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Ctrl with Alt is passed on, as AltGr can arrive as both.
    if (!key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;

    const auto code = key.getKeyCode();

    // On many layouts = is the plus key without Shift.
    if (code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd)
        zoomBy (1);
    else if (code == '-' || code == juce::KeyPress::numberPadSubtract)
        zoomBy (-1);
    else if (code == '0' || code == juce::KeyPress::numberPad0)
        editor.chooseZoom (ZoomSteps::smallest);
    else
        return false;

    return true;
}

void ViewMenu::zoomBy (int steps)
{
    // Keys bypass the menu's greyed items, so the limit is needed here: a step up from the largest
    // stays there.
    editor.chooseZoom (juce::jlimit (ZoomSteps::smallest, ZoomSteps::largest, editor.getZoom() + steps));
}
