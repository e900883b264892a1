#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iterator>

// Where the controls lie: the inside of each slot of the 115 x 164 artwork, in artwork
// pixels. The artwork draws its frames around these, and the editor, which shows the
// artwork at twice its size, lays its controls over them at twice these coordinates.
namespace ArtworkSlots
{
    inline constexpr int artworkWidth = 115;
    inline constexpr int artworkHeight = 164;
    inline constexpr int windowScale = 2;

    struct Slot
    {
        int x, y, width, height;
    };

    // The wells of the eight bars, top to bottom (EditorControls.h says which parameter
    // each shows): mix, gain in, gain out, drive, drive 2, tone, tone post, symmetry.
    inline constexpr Slot bars[] {
        { 2, 28, 111, 8 },
        { 13, 45, 100, 8 },
        { 13, 56, 100, 8 },
        { 13, 80, 100, 8 },
        { 13, 97, 100, 8 },
        { 13, 114, 86, 8 },
        { 13, 131, 86, 8 },
        { 13, 148, 100, 8 },
    };

    // The three filter-mode cells, top to bottom: modes 0, 1 and 2.
    inline constexpr Slot modeCells[] {
        { 102, 110, 11, 9 },
        { 102, 120, 11, 9 },
        { 102, 130, 11, 9 },
    };

    inline constexpr int numBars = (int) std::size (bars);
    inline constexpr int numModeCells = (int) std::size (modeCells);

    inline juce::Rectangle<int> inArtwork (const Slot& slot)
    {
        return { slot.x, slot.y, slot.width, slot.height };
    }

    inline juce::Rectangle<int> inWindow (const Slot& slot)
    {
        return { slot.x * windowScale, slot.y * windowScale, slot.width * windowScale, slot.height * windowScale };
    }
}
