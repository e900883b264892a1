#include "KrellformArtwork.h"

#include "KrellformIdentity.h"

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
        const int left = 101, right = 113, top = 109, bottom = 139;

        drawHorizontalLine (image, left, right, top, inkColour);
        drawHorizontalLine (image, left, right, 119, inkColour);
        drawHorizontalLine (image, left, right, 129, inkColour);
        drawHorizontalLine (image, left, right, bottom, inkColour);
        drawVerticalLine (image, left, top, bottom, inkColour);
        drawVerticalLine (image, right, top, bottom, inkColour);

        // The editor paints each cell's state under these holes.
        for (int cellTop : { 110, 120, 130 })
            image.clear ({ left + 1, cellTop, 11, 9 }, juce::Colours::transparentBlack);

        for (auto [cellTop, glyph] : { std::pair (110, "L"), std::pair (120, "6"), std::pair (130, "12") })
            tightFont.draw (image, left + 1 + (11 - tightFont.widthOf (glyph)) / 2, cellTop + 2, glyph);
    }
}

juce::Image drawKrellformArtwork()
{
    juce::Image image (juce::Image::ARGB, 115, 164, false);
    image.clear (image.getBounds(), panelColour);

    drawHorizontalLine (image, 1, 112, 1, topRuleColour);
    titleFont.draw (image, 22, 3, "KRELLFORM");
    drawHorizontalLine (image, 1, 112, 13, bottomRuleColour);
    tightFont.draw (image, 21, 15, "TARNWICK.SOUND");

    // One row per slot: its label (none for the second gain box), frame and icon.
    const struct
    {
        const char* label;
        int left, right, top, bottom;
        juce::Colour leftColour, rightColour;
        const Bitmap* icon;
    } slots[] {
        { "MIX", 1, 113, 27, 36, inkColour, inkColour, nullptr },
        { "GAIN", 12, 113, 44, 53, softColour, hardColour, &inputIcon },
        { "", 12, 113, 55, 64, softColour, hardColour, &outputIcon },
        { "HARD", 12, 113, 79, 88, hardColour, hardColour, &hardClipIcon },
        { "SOFT", 12, 113, 96, 105, softColour, softColour, &softClipIcon },
        { "TONE", 12, 99, 113, 122, inkColour, inkColour, &risingSlopeIcon },
        { "CLIP FILTER", 12, 99, 130, 139, inkColour, inkColour, &fallingSlopeIcon },
        { "SYMMETRY", 12, 113, 147, 156, inkColour, inkColour, &symmetryIcon },
    };

    for (const auto& slot : slots)
    {
        // Labels end where their box ends, with one free row above the frame.
        if (*slot.label != 0)
            labelFont.drawRightAligned (image, slot.right, slot.top - 6, slot.label);

        drawBox (image, slot.left, slot.right, slot.top, slot.bottom, slot.leftColour, slot.rightColour);

        if (slot.icon != nullptr)
            drawBitmap (image, 1, slot.top, *slot.icon);
    }

    drawModeCells (image);
    tightFont.drawRightAligned (image, 113, 158, KRELLFORM_VERSION_TEXT);

    return image;
}
