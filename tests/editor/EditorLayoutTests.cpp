#include "EditorTestFixture.h"
#include "KrellformLookAndFeel.h"

using EditorLayout = EditorTest;

TEST_F (EditorLayout, OneNewEditorPerRequestSizedTwiceTheArtwork)
{
    EXPECT_TRUE (processor.hasEditor());

    openEditor();
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());

    EXPECT_NE (editor.get(), second.get());
    EXPECT_EQ (&editor->processor, &processor);
    EXPECT_EQ (&second->processor, &processor);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 230, 328));
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorLayout, BarsSitOnTheirSlotsWithTheirParametersSettings)
{
    const struct
    {
        juce::Rectangle<int> bounds;
        double minimum, maximum, interval, skew;
        bool symmetricSkew;
        double doubleClickValue;
        double sampleValue;
        const char* sampleText;
    } cases[] {
        { { 4, 56, 222, 16 }, 0, 100, 0.01, 1.0, false, 50, 50, "50.00%" },
        { { 26, 90, 200, 16 }, -50, 50, 0.01, 0.5, true, 0, -12.5, "-12.50 dB" },
        { { 26, 112, 200, 16 }, -50, 50, 0.01, 0.5, true, 0, 3, "3.00 dB" },
        { { 26, 160, 200, 16 }, 0, 50, 0.01, 0.5, false, 0, 24, "24.00 dB" },
        { { 26, 194, 200, 16 }, 0, 50, 0.01, 0.5, false, 0, 0.25, "0.25 dB" },
        { { 26, 228, 172, 16 }, 0, 20000, 1, 0.25, false, 20, 440, "440 Hz" },
        { { 26, 262, 172, 16 }, 1, 20000, 1, 0.25, false, 20000, 8000, "8000 Hz" },
        { { 26, 296, 200, 16 }, 0, 100, 0.01, 1.0, false, 50, 75.5, "75.50%" },
    };

    openEditor();
    const auto bars = sliders();
    ASSERT_EQ (bars.size(), std::size (cases));

    for (size_t i = 0; i < bars.size(); ++i)
    {
        const auto& c = cases[i];
        auto& bar = *bars[i];
        SCOPED_TRACE (c.sampleText);

        EXPECT_EQ (bar.getBounds(), c.bounds);
        EXPECT_EQ (bar.getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ (bar.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_EQ (bar.getMinimum(), c.minimum);
        EXPECT_EQ (bar.getMaximum(), c.maximum);
        EXPECT_EQ (bar.getInterval(), c.interval);
        EXPECT_DOUBLE_EQ (bar.getSkewFactor(), c.skew);
        EXPECT_EQ (bar.isSymmetricSkew(), c.symmetricSkew);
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
    const struct { juce::Rectangle<int> bounds; const char* tooltip; } cases[] {
        { { 204, 220, 22, 18 }, "Legacy filter" },
        { { 204, 240, 22, 18 }, "6dB/octave" },
        { { 204, 260, 22, 18 }, "12dB/octave" },
    };

    openEditor();
    const auto cells = modeCells();
    ASSERT_EQ (cells.size(), std::size (cases));

    for (size_t i = 0; i < cells.size(); ++i)
    {
        auto& cell = *cells[i];
        SCOPED_TRACE (cases[i].tooltip);

        EXPECT_EQ (cell.getBounds(), cases[i].bounds);
        EXPECT_EQ (cell.getTooltip(), cases[i].tooltip);
        EXPECT_EQ (cell.getRadioGroupId(), 1);
        EXPECT_EQ (cell.getAlpha(), 0.0f);
        EXPECT_TRUE (cell.isVisible());
        EXPECT_FALSE (cell.getToggleState()) << "no cell is lit before the first poll";
        EXPECT_EQ (&cell.getLookAndFeel(), &editor->getLookAndFeel());
    }
}

TEST_F (EditorLayout, BarsStartAtTheParametersPresentValues)
{
    setUnderneath (*processor.mixParam, 12.34f);
    setUnderneath (*processor.gainInParam, -7.0f);
    setUnderneath (*processor.toneParam, 440.0f);
    setUnderneath (*processor.tonePostParam, 1000.0f);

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
    editor->setSize (500, 100);

    EXPECT_EQ (sliders()[0]->getBounds(), juce::Rectangle<int> (4, 56, 222, 16));
    EXPECT_EQ (modeCells()[2]->getBounds(), juce::Rectangle<int> (204, 260, 22, 18));
}
