#include "KrellformAudioProcessorEditor.h"

#include "DesktopScale.h"
#include "ZoomSteps.h"

// The screen the editor is on, or the main one before it is on any.
juce::Rectangle<int> KrellformAudioProcessorEditor::screenArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = isShowing() ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1 << 20, 1 << 20);
}

int KrellformAudioProcessorEditor::zoomFromTheScreen() const
{
    return ZoomSteps::nearestTo (hostScale != 1.0 ? hostScale : DesktopScale::beyondTheFramework());
}

// The framework's wrappers size the host's window by the editor's bounds, and hear of
// each change; resized() then shows the zoom.
void KrellformAudioProcessorEditor::showZoom (int wanted)
{
    const auto size = zoomSizes.sizeAt (ZoomSteps::fittingInto (wanted, screenArea(), face.getLocalBounds()));
    setSize (size.getWidth(), size.getHeight());
}

void KrellformAudioProcessorEditor::resized()
{
    const auto whole = zoomSizes.sizeAt (zoomSizes.zoomFor (getLocalBounds()));

    // A size no host should have given is put right; the wrappers tell the host.
    if (getLocalBounds() != whole)
    {
        setSize (whole.getWidth(), whole.getHeight());
        return;
    }

    zoom = whole.getWidth() / face.getWidth();
    face.setTransform (juce::AffineTransform::scale ((float) zoom));
    repaintsAfterResize = 3;
}

// A host that sets a size before it asks, and then takes the size the editor asks back
// for, grows its window after the editor drew itself; where its window system reports no
// exposure of the part that grew, that part would stay as it was. The next few ticks draw
// the whole editor again.
void KrellformAudioProcessorEditor::repaintWhileTheHostFollows()
{
    if (repaintsAfterResize > 0)
    {
        --repaintsAfterResize;
        repaint();
    }
}

// The framework passes each format's scale here (the VST3 content scale, the LV2 scale
// factor, Windows' resolution). The editor is never scaled itself: its size is the zoom.
void KrellformAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;

    if (!preferences.zoom)
        showZoom (zoomFromTheScreen());
}

void KrellformAudioProcessorEditor::chooseZoom (std::optional<int> choice)
{
    preferences.zoom = choice;
    // An editor that cannot keep the choice still shows it.
    writePreferences (defaultPreferencesFile(), preferences);
    showZoom (choice.value_or (zoomFromTheScreen()));
}

EditorMenuSection KrellformAudioProcessorEditor::zoomSection()
{
    return { "Zoom", [this] (juce::PopupMenu& menu) {
                const auto chosen = preferences.zoom;

                for (int step = ZoomSteps::smallest; step <= ZoomSteps::largest; ++step)
                    menu.addItem (juce::String (step) + juce::String::fromUTF8 ("\xc3\x97"), true, chosen == step,
                                  [this, step] { chooseZoom (step); });

                menu.addItem ("Follow the screen", true, !chosen, [this] { chooseZoom ({}); });
            } };
}

std::vector<EditorMenuSection> KrellformAudioProcessorEditor::menuSections()
{
    std::vector<EditorMenuSection> sections { zoomSection() };

    if (quality)
        sections.push_back (qualityMenuSection (*quality));

    return sections;
}

void KrellformAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
        editorMenuOf (menuSections()).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&face).withMousePosition());
    else
        grabKeyboardFocus();
}

// With the editor itself in focus (after a click on it), Tab enters its controls at the
// first, Shift-Tab at the last; Shift-F10 opens the menu, as the menu key does elsewhere.
bool KrellformAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0))
    {
        editorMenuOf (menuSections()).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&face));
        return true;
    }

    if (key.getKeyCode() != juce::KeyPress::tabKey || !hasKeyboardFocus (false))
        return false;

    if (key.getModifiers().isShiftDown())
        modeCells.back().grabKeyboardFocus();
    else
        bars.front().grabKeyboardFocus();

    return true;
}
