#include "KrellformArtwork.h"

#include "ArtworkSlots.h"
#include "KrellformIdentity.h"

#include <iterator>
#include <map>
#include <vector>

namespace
{
    const juce::Colour panelColour { 0xff2c3638 };
    const juce::Colour wellColour { 0xff1e2526 };
    const juce::Colour inkColour { 0xff677d82 };
    const juce::Colour dimInkColour { 0xff435154 };
    const juce::Colour topRuleColour { 0xffac2b2b };
    const juce::Colour bottomRuleColour { 0xff2b2dac };
    const juce::Colour hardColour { 0xff805353 };
    const juce::Colour softColour { 0xff535c80 };

    // A bitmap given as rows of text: '#' is ink, '+' dim ink, anything else untouched.
    using Bitmap = std::vector<const char*>;

    int widthOf (const Bitmap& bitmap)
    {
        return (int) std::strlen (bitmap.front());
    }

    void drawBitmap (juce::Image& image, int left, int top, const Bitmap& bitmap)
    {
        for (int row = 0; row < (int) bitmap.size(); ++row)
            for (int column = 0; bitmap[(size_t) row][column] != 0; ++column)
            {
                const auto cell = bitmap[(size_t) row][column];

                if (cell == '#')
                    image.setPixelAt (left + column, top + row, inkColour);
                else if (cell == '+')
                    image.setPixelAt (left + column, top + row, dimInkColour);
            }
    }

    // Capitals and digits five pixels high.
    const std::map<char, Bitmap>& smallGlyphs()
    {
        static const std::map<char, Bitmap> glyphs {
            { 'A', { ".###.", "#...#", "#####", "#...#", "#...#" } },
            { 'C', { ".###", "#...", "#...", "#...", ".###" } },
            { 'D', { "####.", "#...#", "#...#", "#...#", "####." } },
            { 'E', { "#####", "#....", "####.", "#....", "#####" } },
            { 'F', { "####", "#...", "###.", "#...", "#..." } },
            { 'G', { ".####", "#....", "#..##", "#...#", ".###." } },
            { 'H', { "#...#", "#...#", "#####", "#...#", "#...#" } },
            { 'I', { "#", "#", "#", "#", "#" } },
            { 'K', { "#..#", "#.#.", "##..", "#.#.", "#..#" } },
            { 'L', { "#....", "#....", "#....", "#....", "#####" } },
            { 'M', { "#...#", "##.##", "#.#.#", "#...#", "#...#" } },
            { 'N', { "#...#", "##..#", "#.#.#", "#..##", "#...#" } },
            { 'O', { ".###.", "#...#", "#...#", "#...#", ".###." } },
            { 'P', { "####.", "#...#", "####.", "#....", "#...." } },
            { 'R', { "####.", "#...#", "####.", "#..#.", "#...#" } },
            { 'S', { ".####", "#....", ".###.", "....#", "####." } },
            { 'T', { "#####", "..#..", "..#..", "..#..", "..#.." } },
            { 'U', { "#...#", "#...#", "#...#", "#...#", ".###." } },
            { 'W', { "#...#", "#...#", "#.#.#", "##.##", "#...#" } },
            { 'X', { "#...#", ".#.#.", "..#..", ".#.#.", "#...#" } },
            { 'Y', { "#...#", ".#.#.", "..#..", "..#..", "..#.." } },
            { '1', { ".#.", "##.", ".#.", ".#.", "###" } },
            { '2', { "##.", "..#", ".#.", "#..", "###" } },
            { '3', { "##.", "..#", ".#.", "..#", "##." } },
            { '6', { ".##", "#..", "###", "#.#", "###" } },
            { '.', { ".", ".", ".", ".", "#" } },
            { ' ', { "....", "....", "....", "....", "...." } },
        };
        return glyphs;
    }

    // Capitals nine pixels high with two-pixel strokes, for the title.
    const std::map<char, Bitmap>& titleGlyphs()
    {
        static const std::map<char, Bitmap> glyphs {
            { 'K', { "##...##", "##..##.", "##.##..", "####...", "###....", "####...", "##.##..", "##..##.", "##...##" } },
            { 'R', { "######.", "#######", "##...##", "##...##", "#######", "######.", "##..##.", "##...##", "##...##" } },
            { 'E', { "#######", "#######", "##.....", "######.", "######.", "##.....", "##.....", "#######", "#######" } },
            { 'L', { "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "##.....", "#######", "#######" } },
            { 'F', { "#######", "#######", "##.....", "######.", "######.", "##.....", "##.....", "##.....", "##....." } },
            { 'O', { ".#####.", "#######", "##...##", "##...##", "##...##", "##...##", "##...##", "#######", ".#####." } },
            { 'M', { "##...##", "###.###", "#######", "##.#.##", "##...##", "##...##", "##...##", "##...##", "##...##" } },
        };
        return glyphs;
    }

    struct Font
    {
        const std::map<char, Bitmap>& glyphs;
        int spacing;

        int widthOf (const juce::String& text) const
        {
            int width = 0;

            for (auto character : text)
                width += ::widthOf (glyphs.at ((char) character)) + spacing;

            return width - spacing;
        }

        void draw (juce::Image& image, int left, int top, const juce::String& text) const
        {
            for (auto character : text)
            {
                const auto& glyph = glyphs.at ((char) character);
                drawBitmap (image, left, top, glyph);
                left += ::widthOf (glyph) + spacing;
            }
        }

        // Labels sit right-aligned over the right end of the box they name.
        void drawRightAligned (juce::Image& image, int right, int top, const juce::String& text) const
        {
            draw (image, right - widthOf (text) + 1, top, text);
        }
    };

    const Font titleFont { titleGlyphs(), 1 };
    const Font labelFont { smallGlyphs(), 2 };
    const Font tightFont { smallGlyphs(), 1 };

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
        image.clear ({ left + 1, top + 1, right - left - 1, bottom - top - 1 }, wellColour);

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
            drawHorizontalLine (image, left, right, cell.y - 1, inkColour);

        const auto& last = ArtworkSlots::modeCells[ArtworkSlots::numModeCells - 1];
        const int top = first.y - 1, bottom = last.y + last.height;
        drawHorizontalLine (image, left, right, bottom, inkColour);
        drawVerticalLine (image, left, top, bottom, inkColour);
        drawVerticalLine (image, right, top, bottom, inkColour);

        // The editor paints each cell's state under these holes.
        const char* const glyphs[] { "L", "6", "12" };

        for (int i = 0; i < ArtworkSlots::numModeCells; ++i)
        {
            const auto& cell = ArtworkSlots::modeCells[i];
            image.clear (ArtworkSlots::inArtwork (cell), juce::Colours::transparentBlack);
            tightFont.draw (image, cell.x + (cell.width - tightFont.widthOf (glyphs[i])) / 2, cell.y + 2, glyphs[i]);
        }
    }
}

juce::Image drawKrellformArtwork()
{
    juce::Image image (juce::Image::ARGB, ArtworkSlots::artworkWidth, ArtworkSlots::artworkHeight, false);
    image.clear (image.getBounds(), panelColour);

    drawHorizontalLine (image, 1, 112, 1, topRuleColour);
    titleFont.draw (image, 22, 3, "KRELLFORM");
    drawHorizontalLine (image, 1, 112, 13, bottomRuleColour);
    tightFont.draw (image, 21, 15, "TARNWICK.SOUND");

    // One row per bar slot, in the order of ArtworkSlots::bars: its label (none for the
    // second gain box), frame colours and icon.
    const struct
    {
        const char* label;
        juce::Colour leftColour, rightColour;
        const Bitmap* icon;
    } slots[] {
        { "MIX", inkColour, inkColour, nullptr },
        { "GAIN", softColour, hardColour, &inputIcon },
        { "", softColour, hardColour, &outputIcon },
        { "HARD", hardColour, hardColour, &hardClipIcon },
        { "SOFT", softColour, softColour, &softClipIcon },
        { "TONE", inkColour, inkColour, &risingSlopeIcon },
        { "CLIP FILTER", inkColour, inkColour, &fallingSlopeIcon },
        { "SYMMETRY", inkColour, inkColour, &symmetryIcon },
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
            labelFont.drawRightAligned (image, right, top - 6, slot.label);

        drawBox (image, left, right, top, bottom, slot.leftColour, slot.rightColour);

        if (slot.icon != nullptr)
            drawBitmap (image, 1, top, *slot.icon);
    }

    drawModeCells (image);
    tightFont.drawRightAligned (image, 113, 158, KRELLFORM_VERSION_TEXT);

    return image;
}
