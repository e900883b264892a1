#include "EditorTestFixture.h"
#include "ParameterSet.h"

#include <BinaryData.h>

namespace
{
    juce::uint32 argbAt (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getARGB();
    }

    // Window pixels inside each mode cell, clear of its glyph.
    const juce::Point<int> cellCorners[] { { 205, 221 }, { 205, 241 }, { 205, 261 } };
    // A window pixel of each cell's glyph: L, 6 and 12.
    const juce::Point<int> glyphPixels[] { { 210, 228 }, { 212, 246 }, { 210, 264 } };
}

using EditorPainting = EditorTest;

TEST_F (EditorPainting, ArtworkPixelsBecomeExactTwoByTwoBlocks)
{
    openEditor();
    const auto window = snapshot();
    const auto artwork = juce::ImageCache::getFromMemory (BinaryData::Krellform_png, BinaryData::Krellform_pngSize);

    auto coveredByAControl = [this] (int x, int y) {
        for (auto* control : controls())
            if (control->isVisible() && control->getBounds().contains (x, y))
                return true;

        return false;
    };

    // The framework's renderer gives the image's last column 1/256 less coverage where it
    // meets the edge of the clip; that column is checked for its colour only.
    const auto lastColumn = window.getWidth() - 1;

    for (int y = 0; y < window.getHeight(); ++y)
    {
        for (int x = 0; x < lastColumn; ++x)
        {
            if (!coveredByAControl (x, y))
            {
                ASSERT_EQ (argbAt (window, x, y), argbAt (artwork, x / 2, y / 2)) << "at " << x << ", " << y;
            }
        }

        const auto edge = window.getPixelAt (lastColumn, y);
        const auto panel = juce::Colour (0xff2c3638);
        ASSERT_GE (edge.getAlpha(), 0xfd) << "row " << y;
        ASSERT_NEAR (edge.getRed(), panel.getRed(), 1) << "row " << y;
        ASSERT_NEAR (edge.getGreen(), panel.getGreen(), 1) << "row " << y;
        ASSERT_NEAR (edge.getBlue(), panel.getBlue(), 1) << "row " << y;
    }
}

TEST_F (EditorPainting, ColoursOfTheArtworkAndTheBars)
{
    floatParameterOf (processor, ParameterIndex::drive).setValueNotifyingHost (0.0f);
    floatParameterOf (processor, ParameterIndex::drive2).setValueNotifyingHost (1.0f);
    openEditor();
    const auto window = snapshot();

    const struct
    {
        int x, y;
        juce::uint32 argb;
        const char* what;
    } cases[] {
        { 0, 0, 0xff2c3638, "panel" },
        { 100, 54, 0xff677d82, "mix frame" },
        { 100, 158, 0xff805353, "hard frame" },
        { 100, 168, 0xff1e2526, "well of the drive bar at its minimum" },
        { 26, 168, 0xff1e2526, "left end of the drive bar at its minimum" },
        { 100, 160, 0xff1e2526, "top edge of the drive bar: no outline" },
        // A bar's value region lies one pixel inside its bounds.
        { 27, 202, 0xff323e40, "left end of the drive 2 bar at its maximum" },
        { 224, 202, 0xff323e40, "right end of the drive 2 bar at its maximum" },
        { 225, 202, 0xff1e2526, "right edge of the drive 2 bar at its maximum: no outline" },
        { 26, 160, 0xff1e2526, "top left corner of the drive bar: no outline" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (argbAt (window, c.x, c.y), c.argb) << c.what;
}

TEST_F (EditorPainting, EveryCellShowsTheWellColourBeforeTheFirstPoll)
{
    openEditor();
    const auto window = snapshot();

    for (auto corner : cellCorners)
        EXPECT_EQ (argbAt (window, corner.x, corner.y), 0xff1e2526u);
}

TEST_F (EditorPainting, TheSelectedModeCellIsLit)
{
    const struct
    {
        int mode;
        juce::uint32 cells[3];
    } cases[] {
        { 0, { 0xff472e2e, 0xff1e2526, 0xff1e2526 } },
        { 1, { 0xff1e2526, 0xff472e2e, 0xff1e2526 } },
        { 2, { 0xff1e2526, 0xff1e2526, 0xff472e2e } },
    };

    openEditor();

    for (const auto& c : cases)
    {
        intParameterOf (processor, ParameterIndex::filterMode) = c.mode;
        ASSERT_TRUE (waitForPoll());
        const auto window = snapshot();

        for (size_t cell = 0; cell < 3; ++cell)
        {
            EXPECT_EQ (argbAt (window, cellCorners[cell].x, cellCorners[cell].y), c.cells[cell])
                << "mode " << c.mode << ", cell " << cell;
            // The glyph lies on top of whatever the cell shows.
            EXPECT_EQ (argbAt (window, glyphPixels[cell].x, glyphPixels[cell].y), 0xff677d82u) << "glyph of cell " << cell;
        }
    }
}

// The cells draw nothing themselves: pressed or hovered, a cell shows only its fill and glyph.
TEST_F (EditorPainting, CellsShowOnlyTheirFillAndGlyphWhateverTheMouseDoes)
{
    openEditor();
    ASSERT_TRUE (waitForPoll());

    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        for (auto* cell : modeCells())
            cell->setState (state);

        const auto window = snapshot();

        for (size_t i = 0; i < 3; ++i)
        {
            const auto fill = i == 0 ? 0xff472e2eu : 0xff1e2526u;
            const auto bounds = modeCells()[i]->getBounds();

            for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
                for (int x = bounds.getX(); x < bounds.getRight(); ++x)
                {
                    const auto argb = argbAt (window, x, y);
                    ASSERT_TRUE (argb == fill || argb == 0xff677d82) << "state " << state << ", cell " << i << " at " << x << ", " << y;
                }
        }
    }
}
