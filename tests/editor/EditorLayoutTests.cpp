#include "ArtworkSlots.h"
#include "ParameterSet.h"
#include "EditorTestFixture.h"
#include "KrellformLookAndFeel.h"
#include "ParameterTable.h"

#include <BinaryData.h>

using EditorLayout = EditorTest;

namespace
{
    // The area that starts at this pixel of the embedded artwork and runs right and down
    // as long as the pixels are like it, at window scale: a control laid over a slot must
    // cover exactly this.
    juce::Rectangle<int> slotInWindowFrom (juce::Point<int> corner)
    {
        const auto artwork = juce::ImageCache::getFromMemory (BinaryData::Krellform_png, BinaryData::Krellform_pngSize);
        const auto alike = [&] (int x, int y) { return artwork.getPixelAt (x, y) == artwork.getPixelAt (corner.x, corner.y); };

        auto right = corner.x, bottom = corner.y;
        while (right + 1 < artwork.getWidth() && alike (right + 1, corner.y))
            ++right;
        while (bottom + 1 < artwork.getHeight() && alike (corner.x, bottom + 1))
            ++bottom;

        return juce::Rectangle<int>::leftTopRightBottom (corner.x, corner.y, right + 1, bottom + 1) * 2;
    }
}

TEST_F (EditorLayout, OneNewEditorPerRequestSizedTwiceTheArtwork)
{
    EXPECT_TRUE (processor.hasEditor());

    openEditor();
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    EXPECT_NE (editor.get(), second.get());
    EXPECT_EQ (&editor->processor, &processor);
    EXPECT_EQ (&second->processor, &processor);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 230, 328));
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorLayout, BarsSitOnTheirSlotsWithTheirParametersSettings)
{
    // Each bar by the top left pixel of its well in the artwork; then the values a user
    // reaches at its left end, its middle (where the skew puts it) and its right end, a
    // value between two of its steps and the step it lands on.
    const struct
    {
        juce::Point<int> wellCorner;
        double atLeftEnd, atMiddle, atRightEnd;
        double betweenSteps, onStep;
        double doubleClickValue;
        double sampleValue;
        const char* sampleText;
    } cases[] {
        { { 2, 28 }, 0, 50, 100, 12.346, 12.35, 50, 50, "50.00%" },
        { { 13, 45 }, -50, 0, 50, -3.004, -3.0, 0, -12.5, "-12.50 dB" },
        { { 13, 56 }, -50, 0, 50, 0.499, 0.5, 0, 3, "3.00 dB" },
        { { 13, 80 }, 0, 12.5, 50, 24.001, 24.0, 0, 24, "24.00 dB" },
        { { 13, 97 }, 0, 12.5, 50, 0.254, 0.25, 0, 0.25, "0.25 dB" },
        { { 13, 114 }, 0, 1250, 20000, 440.4, 440, 20, 440, "440 Hz" },
        { { 13, 131 }, 1, 1250.9375, 20000, 7999.6, 8000, 20000, 8000, "8000 Hz" },
        { { 13, 148 }, 0, 50, 100, 75.504, 75.5, 50, 75.5, "75.50%" },
    };

    openEditor();
    const auto bars = sliders();
    ASSERT_EQ (bars.size(), std::size (cases));

    for (size_t i = 0; i < bars.size(); ++i)
    {
        const auto& c = cases[i];
        auto& bar = *bars[i];
        SCOPED_TRACE (c.sampleText);

        EXPECT_EQ (bar.getBounds(), slotInWindowFrom (c.wellCorner));
        EXPECT_EQ (bar.getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ (bar.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_NEAR (bar.proportionOfLengthToValue (0.0), c.atLeftEnd, 1.0e-9);
        EXPECT_NEAR (bar.proportionOfLengthToValue (0.5), c.atMiddle, 1.0e-9);
        EXPECT_NEAR (bar.proportionOfLengthToValue (1.0), c.atRightEnd, 1.0e-9);
        bar.setValue (c.betweenSteps, juce::dontSendNotification);
        EXPECT_NEAR (bar.getValue(), c.onStep, 1.0e-9);
        EXPECT_TRUE (bar.isDoubleClickReturnEnabled());
        EXPECT_EQ (bar.getDoubleClickReturnValue(), c.doubleClickValue);
        EXPECT_EQ (bar.getTextFromValue (c.sampleValue), c.sampleText);
        EXPECT_NE (dynamic_cast<KrellformLookAndFeel*> (&bar.getLookAndFeel()), nullptr);
        EXPECT_EQ (bar.findColour (juce::Slider::trackColourId).getARGB(), 0xff323e40u);
        EXPECT_EQ (bar.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);
    }
}

TEST_F (EditorLayout, ModeCellsAreInvisibleRadioButtonsWithTips)
{
    // Each cell by the top left pixel of its hole in the artwork.
    const struct
    {
        juce::Point<int> holeCorner;
        const char* tooltip;
    } cases[] {
        { { 102, 110 }, "Legacy filter" },
        { { 102, 120 }, "6dB/octave" },
        { { 102, 130 }, "12dB/octave" },
    };

    openEditor();
    const auto cells = modeCells();
    ASSERT_EQ (cells.size(), std::size (cases));

    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto& cell = *cells[i];
        SCOPED_TRACE (cases[i].tooltip);

        EXPECT_EQ (cell.getBounds(), slotInWindowFrom (cases[i].holeCorner));
        EXPECT_EQ (cell.getTooltip(), cases[i].tooltip);
        EXPECT_EQ (cell.getRadioGroupId(), 1);
        EXPECT_EQ (cell.getAlpha(), 0.0f);
        EXPECT_TRUE (cell.isVisible());
        EXPECT_FALSE (cell.getToggleState()) << "no cell is lit before the first poll";
        EXPECT_EQ (&cell.getLookAndFeel(), &editor->getLookAndFeel());
    }
}

// Bar i controls row i of the parameter table over slot i; cell i is mode i.
TEST_F (EditorLayout, BarsAndCellsFollowTheTableAndTheSlots)
{
    openEditor();
    const auto bars = sliders();
    const auto cells = modeCells();
    ASSERT_EQ ((int) bars.size(), ArtworkSlots::numBars);
    ASSERT_EQ ((int) cells.size(), numFilterModes);

    for (int index = 0; index < ArtworkSlots::numBars; ++index)
    {
        const auto& row = parameterTable[index];
        auto& bar = *bars[(size_t) index];
        SCOPED_TRACE (row.id);

        EXPECT_EQ (bar.getBounds(), ArtworkSlots::inWindow (ArtworkSlots::bars[index]));
        EXPECT_EQ (bar.getMinimum(), row.start);
        EXPECT_EQ (bar.getMaximum(), row.end);
        EXPECT_EQ (bar.getDoubleClickReturnValue(), row.defaultValue);

        // Moving the bar to an end away from its default moves the parameter of the same
        // row there, and no other parameter.
        const auto toStart = row.defaultValue != row.start;
        bar.setValue (toStart ? row.start : row.end, juce::sendNotificationSync);

        for (int other = 0; other < numParameters; ++other)
        {
            auto& parameter = *processor.getParameters()[other];
            EXPECT_EQ (parameter.getValue(), other == index ? (toStart ? 0.0f : 1.0f) : parameter.getDefaultValue()) << other;
        }

        processor.getParameters()[index]->setValue (processor.getParameters()[index]->getDefaultValue());
    }

    for (int i = 0; i < numFilterModes; ++i)
    {
        SCOPED_TRACE (filterModes[i].name);
        EXPECT_EQ (cells[(size_t) i]->getBounds(), ArtworkSlots::inWindow (ArtworkSlots::modeCells[i]));
        EXPECT_EQ (cells[(size_t) i]->getTooltip(), filterModes[i].name);
    }
}

TEST_F (EditorLayout, BarsStartAtTheParametersPresentValues)
{
    setUnderneath (floatParameterOf (processor, ParameterIndex::mix), 12.34f);
    setUnderneath (floatParameterOf (processor, ParameterIndex::gainIn), -7.0f);
    setUnderneath (intParameterOf (processor, ParameterIndex::tone), 440.0f);
    setUnderneath (intParameterOf (processor, ParameterIndex::tonePost), 1000.0f);

    openEditor();
    const auto bars = sliders();

    EXPECT_DOUBLE_EQ (bars[0]->getValue(), 12.34);
    EXPECT_DOUBLE_EQ (bars[1]->getValue(), -7.0);
    EXPECT_EQ (bars[5]->getValue(), 440.0);
    EXPECT_EQ (bars[6]->getValue(), 1000.0);
}

TEST_F (EditorLayout, BoundsDoNotFollowTheWindowSize)
{
    openEditor();
    const auto boundsOfEveryControl = [this] {
        std::vector<juce::Rectangle<int>> bounds;
        for (auto* control : controls())
            bounds.push_back (control->getBounds());
        return bounds;
    };

    const auto atTheFixedSize = boundsOfEveryControl();

    for (auto [width, height] : { std::pair (500, 100), std::pair (100, 500), std::pair (230, 328) })
    {
        editor->setSize (width, height);
        EXPECT_EQ (boundsOfEveryControl(), atTheFixedSize) << width << " x " << height;
    }

    EXPECT_EQ (sliders()[0]->getBounds(), juce::Rectangle<int> (4, 56, 222, 16));
    EXPECT_EQ (modeCells()[2]->getBounds(), juce::Rectangle<int> (204, 260, 22, 18));
}
