#include "KrellformAudioProcessorEditor.h"

#include "DesktopScale.h"
#include "ZoomSteps.h"

namespace
{
    // The screen the editor is on, or the main one before it is on any.
    juce::Rectangle<int> screenAreaOf (const juce::Component& editor)
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays();
        const auto* display = editor.isShowing() ? displays.getDisplayForRect (editor.getScreenBounds()) : displays.getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1 << 20, 1 << 20);
    }
}

int KrellformAudioProcessorEditor::zoomFromTheScreen() const
{
    return ZoomSteps::nearestTo (hostScale != 1.0 ? hostScale : DesktopScale::beyondTheFramework());
}

void KrellformAudioProcessorEditor::showZoom (int zoom)
{
    zoom = ZoomSteps::fittingInto (zoom, screenAreaOf (*this), face.getLocalBounds());
    face.setZoom (zoom);
    setSize (face.getWidth() * zoom, face.getHeight() * zoom);
}

// The framework passes each format's scale here (the VST3 content scale, the LV2 scale
// factor, Windows' resolution); the editor is never transformed itself, only its face.
void KrellformAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;

    if (!preferences.zoom)
        showZoom (zoomFromTheScreen());
}

void KrellformAudioProcessorEditor::chooseZoom (std::optional<int> zoom)
{
    preferences.zoom = zoom;
    // An editor that cannot keep the choice still shows it.
    writePreferences (defaultPreferencesFile(), preferences);
    showZoom (zoom.value_or (zoomFromTheScreen()));
}

void KrellformAudioProcessorEditor::resized()
{
    face.setTopLeftPosition (0, 0);
}

EditorMenuSection KrellformAudioProcessorEditor::zoomSection()
{
    return { "Zoom", [this] (juce::PopupMenu& menu) {
                const auto chosen = preferences.zoom;

                for (int zoom = ZoomSteps::smallest; zoom <= ZoomSteps::largest; ++zoom)
                    menu.addItem (juce::String (zoom) + juce::String::fromUTF8 ("\xc3\x97"), true, chosen == zoom,
                                  [this, zoom] { chooseZoom (zoom); });

                menu.addItem ("Follow the screen", true, !chosen, [this] { chooseZoom ({}); });
            } };
}

std::vector<EditorMenuSection> KrellformAudioProcessorEditor::menuSections()
{
    return { zoomSection() };
}

void KrellformAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu())
        return;

    editorMenuOf (menuSections())
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition());
}
