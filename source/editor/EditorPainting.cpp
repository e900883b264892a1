#include "KrellformAudioProcessorEditor.h"

#include "ArtworkSlots.h"

namespace
{
    const juce::Colour selectedCellColour { 0xff472e2e };
    // The artwork's well colour: an unselected cell looks like an empty slot.
    const juce::Colour unselectedCellColour { 0xff1e2526 };
    // Lighter than anything in the artwork, so the focus shows on every slot.
    const juce::Colour focusColour { 0xffd8e4e6 };
}

void KrellformAudioProcessorEditor::paintFace (juce::Graphics& g)
{
    // Nearest-neighbour scaling: every artwork pixel becomes a hard-edged 2 x 2 block.
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

    // The cells' states go first, to show through the artwork's transparent holes.
    for (const auto& cell : modeCells)
    {
        g.setColour (cell.getToggleState() ? selectedCellColour : unselectedCellColour);
        g.fillRect (cell.getBounds());
    }

    const auto width = backgroundImage.getWidth();
    const auto height = backgroundImage.getHeight();
    constexpr auto scale = ArtworkSlots::windowScale;
    g.drawImage (backgroundImage, 0, 0, width * scale, height * scale, 0, 0, width, height);
}

// Around the control the keyboard moves, inside its own slot.
void KrellformAudioProcessorEditor::paintFocus (juce::Graphics& g)
{
    for (auto* child : face.getChildren())
    {
        if (child->hasKeyboardFocus (false))
        {
            g.setColour (focusColour);
            g.drawRect (child->getBounds(), 1);
        }
    }
}

void KrellformAudioProcessorEditor::globalFocusChanged (juce::Component*)
{
    face.repaint();
}
