#include "KrellformArtwork.h"

#include "ArtworkPalette.h"
#include "ArtworkSlots.h"
#include "KrellformIdentity.h"
#include "PixelFont.h"

#include <iterator>
#include <vector>

namespace
{
    using PixelFont::Bitmap;

    // One artwork pixel per inked cell.
    auto inkInto (juce::Image& image)
    {
        return [&image] (int x, int y, bool dim) {
            image.setPixelAt (x, y, dim ? ArtworkPalette::dimInk : ArtworkPalette::ink);
        };
    }

    void drawBitmap (juce::Image& image, int left, int top, const Bitmap& bitmap)
    {
        PixelFont::forEachInkedCell (bitmap, left, top, inkInto (image));
    }

    void draw (juce::Image& image, const PixelFont::Font& font, int left, int top, const juce::String& text)
    {
        font.forEachInkedCell (left, top, text, inkInto (image));
    }

    // Labels sit right-aligned over the right end of the box they name.
    void drawRightAligned (juce::Image& image, const PixelFont::Font& font, int right, int top, const juce::String& text)
    {
        draw (image, font, right - font.widthOf (text) + 1, top, text);
    }

    void drawHorizontalLine (juce::Image& image, int left, int right, int y, juce::Colour colour)
    {
        for (int x = left; x <= right; ++x)
            image.setPixelAt (x, y, colour);
    }

    void drawVerticalLine (juce::Image& image, int x, int top, int bottom, juce::Colour colour)
    {
        for (int y = top; y <= bottom; ++y)
            image.setPixelAt (x, y, colour);
    }

    juce::uint8 blend (juce::uint8 from, juce::uint8 to, int step, int steps)
    {
        return (juce::uint8) juce::roundToInt (from + (to - from) * (double) step / steps);
    }

    // A one-pixel frame around a well; the frame's colour may change from left to right.
    void drawBox (juce::Image& image, int left, int right, int top, int bottom,
                  juce::Colour leftColour, juce::Colour rightColour)
    {
        image.clear ({ left + 1, top + 1, right - left - 1, bottom - top - 1 }, ArtworkPalette::well);

        for (int x = left; x <= right; ++x)
        {
            const auto step = x - left, steps = right - left;
            const juce::Colour colour (blend (leftColour.getRed(), rightColour.getRed(), step, steps),
                                       blend (leftColour.getGreen(), rightColour.getGreen(), step, steps),
                                       blend (leftColour.getBlue(), rightColour.getBlue(), step, steps));
            image.setPixelAt (x, top, colour);
            image.setPixelAt (x, bottom, colour);
        }

        drawVerticalLine (image, left, top, bottom, leftColour);
        drawVerticalLine (image, right, top, bottom, rightColour);
    }

    Bitmap mirroredTopToBottom (Bitmap bitmap)
    {
        std::reverse (bitmap.begin(), bitmap.end());
        return bitmap;
    }

    const Bitmap inputIcon { "........#.", "........#.", ".....#..#.", "......#.#.", "#######.#.",
                             "......#.#.", ".....#..#.", "........#.", "........#.", "........#." };
    const Bitmap outputIcon { ".#........", ".#........", ".#.....#..", ".#......#.", ".#.#######",
                              ".#......#.", ".#.....#..", ".#........", ".#........", ".#........" };
    const Bitmap hardClipIcon { "..........", "..######..", "..#....#..", "..#....#..", "..#....#..",
                                "..#....#..", "..#....#..", "..#....#..", "###....###", ".........." };
    const Bitmap softClipIcon { "..........", "....##....", "...#..#...", "..#....#..", "..#....#..",
                                ".#......#.", ".#......#.", ".#......#.", "#........#", ".........." };
    const Bitmap risingSlopeIcon { "......####", ".....#....", "....#.+.+.", "....#+.+.+", "...#+.+.+.",
                                   "...#.+.+.+", "..#.+.+.+.", ".#.+.+.+.+", "#.+.+.+.+.", ".........." };
    const Bitmap fallingSlopeIcon = mirroredTopToBottom (risingSlopeIcon);
    const Bitmap symmetryIcon { "..........", "..#.......", "..#.......", ".#.#......", ".#.#......",
                                "#+.+#+.+.#", ".....#..#.", "......##..", "..........", ".........." };

    void drawModeCells (juce::Image& image)
    {
        // A frame around the three cells, with one line between each two.
        const auto& first = ArtworkSlots::modeCells[0];
        const int left = first.x - 1, right = first.x + first.width;

        for (const auto& cell : ArtworkSlots::modeCells)
            drawHorizontalLine (image, left, right, cell.y - 1, ArtworkPalette::ink);

        const auto& last = ArtworkSlots::modeCells[ArtworkSlots::numModeCells - 1];
        const int top = first.y - 1, bottom = last.y + last.height;
        drawHorizontalLine (image, left, right, bottom, ArtworkPalette::ink);
        drawVerticalLine (image, left, top, bottom, ArtworkPalette::ink);
        drawVerticalLine (image, right, top, bottom, ArtworkPalette::ink);

        // The editor paints each cell's state under these holes.
        const char* const glyphs[] { "L", "6", "12" };

        for (int i = 0; i < ArtworkSlots::numModeCells; ++i)
        {
            const auto& cell = ArtworkSlots::modeCells[i];
            image.clear (ArtworkSlots::inArtwork (cell), juce::Colours::transparentBlack);
            draw (image, PixelFont::tight(), cell.x + (cell.width - PixelFont::tight().widthOf (glyphs[i])) / 2, cell.y + 2, glyphs[i]);
        }
    }
}

juce::Image drawKrellformArtwork()
{
    juce::Image image (juce::Image::ARGB, ArtworkSlots::artworkWidth, ArtworkSlots::artworkHeight, false);
    image.clear (image.getBounds(), ArtworkPalette::panel);

    drawHorizontalLine (image, 1, 112, 1, ArtworkPalette::topRule);
    draw (image, PixelFont::title(), 22, 3, "KRELLFORM");
    drawHorizontalLine (image, 1, 112, 13, ArtworkPalette::bottomRule);
    draw (image, PixelFont::tight(), 21, 15, "TARNWICK.SOUND");

    // One row per bar slot, in the order of ArtworkSlots::bars: its label (none for the
    // second gain box), frame colours and icon.
    const struct
    {
        const char* label;
        juce::Colour leftColour, rightColour;
        const Bitmap* icon;
    } slots[] {
        { "MIX", ArtworkPalette::ink, ArtworkPalette::ink, nullptr },
        { "GAIN", ArtworkPalette::soft, ArtworkPalette::hard, &inputIcon },
        { "", ArtworkPalette::soft, ArtworkPalette::hard, &outputIcon },
        { "HARD", ArtworkPalette::hard, ArtworkPalette::hard, &hardClipIcon },
        { "SOFT", ArtworkPalette::soft, ArtworkPalette::soft, &softClipIcon },
        { "TONE", ArtworkPalette::ink, ArtworkPalette::ink, &risingSlopeIcon },
        { "CLIP FILTER", ArtworkPalette::ink, ArtworkPalette::ink, &fallingSlopeIcon },
        { "SYMMETRY", ArtworkPalette::ink, ArtworkPalette::ink, &symmetryIcon },
    };
    static_assert (std::size (slots) == ArtworkSlots::numBars);

    for (int i = 0; i < ArtworkSlots::numBars; ++i)
    {
        const auto& slot = slots[i];
        const auto& well = ArtworkSlots::bars[i];
        // The frame lies one pixel outside the well.
        const int left = well.x - 1, right = well.x + well.width, top = well.y - 1, bottom = well.y + well.height;

        // Labels end where their box ends, with one free row above the frame.
        if (*slot.label != 0)
            drawRightAligned (image, PixelFont::label(), right, top - 6, slot.label);

        drawBox (image, left, right, top, bottom, slot.leftColour, slot.rightColour);

        if (slot.icon != nullptr)
            drawBitmap (image, 1, top, *slot.icon);
    }

    drawModeCells (image);
    drawRightAligned (image, PixelFont::tight(), 113, 158, KRELLFORM_VERSION_TEXT);

    return image;
}
