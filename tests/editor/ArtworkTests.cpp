#include "ArtworkSlots.h"
#include "KrellformArtwork.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

namespace
{
    juce::Image embeddedArtwork()
    {
        return juce::PNGImageFormat::loadFrom (BinaryData::Krellform_png, (size_t) BinaryData::Krellform_pngSize);
    }

    juce::uint32 argbAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getARGB();
    }
}

TEST (Artwork, EmbeddedImageIsAPlain8BitRgbaPng)
{
    const auto* bytes = static_cast<const unsigned char*> (static_cast<const void*> (BinaryData::Krellform_png));
    const unsigned char header[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0, 0, 0, 115, 0, 0, 0, 164,
                                     8, // bits per channel
                                     6, // colour type: RGBA
                                     0, 0,
                                     0 }; // not interlaced

    ASSERT_GE (BinaryData::Krellform_pngSize, (int) sizeof (header));
    EXPECT_EQ (std::vector<unsigned char> (bytes, bytes + sizeof (header)),
               std::vector<unsigned char> (header, header + sizeof (header)));
}

// The committed PNG must be what the drawing code produces now.
TEST (Artwork, EmbeddedImageIsTheDrawnArtwork)
{
    const auto embedded = embeddedArtwork();
    const auto drawn = drawKrellformArtwork();

    ASSERT_EQ (embedded.getBounds(), drawn.getBounds());

    for (int y = 0; y < drawn.getHeight(); ++y)
        for (int x = 0; x < drawn.getWidth(); ++x)
            ASSERT_EQ (argbAt (embedded, x, y), argbAt (drawn, x, y)) << "at " << x << ", " << y;
}

TEST (Artwork, PaletteAtItsPlaces)
{
    const struct
    {
        int x, y;
        juce::uint32 argb;
        const char* what;
    } cases[] {
        { 0, 0, 0xff2c3638, "panel" },
        { 60, 1, 0xffac2b2b, "rule above the title" },
        { 60, 13, 0xff2b2dac, "rule below the title" },
        { 1, 27, 0xff677d82, "mix frame, top left" },
        { 113, 36, 0xff677d82, "mix frame, bottom right" },
        { 2, 28, 0xff1e2526, "mix well, first pixel" },
        { 112, 35, 0xff1e2526, "mix well, last pixel" },
        { 12, 44, 0xff535c80, "gain in frame, left end" },
        { 113, 44, 0xff805353, "gain in frame, right end" },
        { 12, 64, 0xff535c80, "gain out frame, left end" },
        { 113, 64, 0xff805353, "gain out frame, right end" },
        { 13, 45, 0xff1e2526, "gain in well" },
        { 50, 79, 0xff805353, "hard frame" },
        { 50, 80, 0xff1e2526, "hard well" },
        { 50, 105, 0xff535c80, "soft frame" },
        { 12, 113, 0xff677d82, "tone frame" },
        { 98, 121, 0xff1e2526, "tone well, last pixel" },
        { 99, 139, 0xff677d82, "clip filter frame" },
        { 100, 130, 0xff2c3638, "gap between the clip filter box and the mode cells" },
        { 101, 109, 0xff677d82, "mode cells frame" },
        { 107, 119, 0xff677d82, "line between the first two cells" },
        { 107, 129, 0xff677d82, "line between the last two cells" },
        { 112, 156, 0xff677d82, "symmetry frame" },
        { 13, 148, 0xff1e2526, "symmetry well" },
    };

    const auto artwork = embeddedArtwork();

    for (const auto& c : cases)
        EXPECT_EQ (argbAt (artwork, c.x, c.y), c.argb) << c.what;
}

TEST (Artwork, TheGainFramesBlendFromLeftToRight)
{
    const auto artwork = embeddedArtwork();

    for (int y : { 44, 53, 55, 64 })
    {
        EXPECT_EQ (argbAt (artwork, 12, y), 0xff535c80u);
        EXPECT_EQ (argbAt (artwork, 62, y), 0xff69586au);
        EXPECT_EQ (argbAt (artwork, 113, y), 0xff805353u);
    }
}

TEST (Artwork, OnlyTheModeCellsHaveTransparentPixels)
{
    const auto artwork = embeddedArtwork();
    std::vector<juce::Rectangle<int>> cells;
    for (const auto& cell : ArtworkSlots::modeCells)
        cells.push_back (ArtworkSlots::inArtwork (cell));

    for (const auto& cell : cells)
    {
        int glyphPixels = 0;

        for (int y = cell.getY(); y < cell.getBottom(); ++y)
            for (int x = cell.getX(); x < cell.getRight(); ++x)
            {
                const auto argb = argbAt (artwork, x, y);
                EXPECT_TRUE (argb == 0 || argb == 0xff677d82) << x << ", " << y;
                glyphPixels += argb != 0 ? 1 : 0;
            }

        EXPECT_GT (glyphPixels, 0) << "cell at row " << cell.getY();
    }

    for (int y = 0; y < artwork.getHeight(); ++y)
        for (int x = 0; x < artwork.getWidth(); ++x)
        {
            if (std::none_of (std::begin (cells), std::end (cells), [=] (auto cell) { return cell.contains (x, y); }))
            {
                ASSERT_EQ (artwork.getPixelAt (x, y).getAlpha(), 255) << x << ", " << y;
            }
        }
}

// Every piece of lettering, as the box around its lettering-coloured pixels.
TEST (Artwork, LetteringSitsWhereTheLayoutPutsIt)
{
    const struct
    {
        const char* text;
        int top, bottom, left, right;
    } cases[] {
        { "KRELLFORM", 3, 11, 22, 92 },
        { "TARNWICK.SOUND", 15, 19, 21, 93 },
        { "MIX", 21, 25, 99, 113 },
        { "GAIN", 38, 42, 92, 113 },
        { "HARD", 73, 77, 88, 113 },
        { "SOFT", 90, 94, 89, 113 },
        { "TONE", 107, 111, 74, 99 },
        { "CLIP FILTER", 124, 128, 36, 99 },
        { "SYMMETRY", 141, 145, 60, 113 },
        { "1.3", 158, 162, 105, 113 },
        { "L", 112, 116, 105, 109 },
        { "6", 122, 126, 106, 108 },
        { "12", 132, 136, 104, 110 },
    };

    const auto artwork = embeddedArtwork();

    for (const auto& c : cases)
    {
        // Searched a little beyond where it should be, to see it spill over.
        const auto area = juce::Rectangle<int>::leftTopRightBottom (c.left - 2, c.top - 1, c.right + 2, c.bottom + 2)
                              .getIntersection (artwork.getBounds());
        juce::Rectangle<int> found;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (argbAt (artwork, x, y) == 0xff677d82)
                    found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                            : found.getUnion ({ x, y, 1, 1 });

        EXPECT_EQ (found, juce::Rectangle<int>::leftTopRightBottom (c.left, c.top, c.right + 1, c.bottom + 1)) << c.text;
    }
}
