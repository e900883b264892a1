#include "EditorTestFixture.h"
#include "ParameterSet.h"
#include "ParameterLog.h"

namespace
{
    // What a mouse movement on a bar hands to the editor.
    void moveByUser (juce::Slider& slider, double value)
    {
        slider.setValue (value, juce::sendNotificationSync);
    }
}

class ControlBinding : public EditorTest
{
protected:
    ControlBinding()
    {
        openEditor();
        EXPECT_TRUE (waitForPoll());
    }

    ParameterLog traffic { processor };
};

TEST_F (ControlBinding, OpeningAndPollingWriteNothingWhileParametersMoveUnderneath)
{
    editor.reset();
    setUnderneath (floatParameterOf (processor, ParameterIndex::mix), 10.0f);
    setUnderneath (intParameterOf (processor, ParameterIndex::filterMode), 1.0f);
    openEditor();

    for (auto step : { 1.0f, 2.0f, 3.0f })
    {
        setUnderneath (floatParameterOf (processor, ParameterIndex::drive), 10.0f * step);
        setUnderneath (intParameterOf (processor, ParameterIndex::tone), 100.0f * step);
        setUnderneath (intParameterOf (processor, ParameterIndex::filterMode), step - 1.0f);

        ASSERT_TRUE (dispatchUntil ([&] { return std::abs (sliders()[3]->getValue() - 10.0 * step) < 1.0e-9
                                                 && sliders()[5]->getValue() == 100.0 * step
                                                 && modeCells()[(size_t) step - 1]->getToggleState(); }));
    }

    EXPECT_DOUBLE_EQ (sliders()[0]->getValue(), 10.0);
    EXPECT_EQ (traffic.writes(), 0);
}

TEST_F (ControlBinding, PollingShowsTheValueSnappedButLeavesTheParameterExact)
{
    setUnderneath (floatParameterOf (processor, ParameterIndex::gainIn), 12.345f);
    ASSERT_TRUE (dispatchUntil ([this] { return sliders()[1]->getValue() != 0.0; }));

    EXPECT_DOUBLE_EQ (sliders()[1]->getValue(), 12.35);
    EXPECT_NEAR (floatParameterOf (processor, ParameterIndex::gainIn).get(), 12.345f, 1.0e-4f);
    EXPECT_EQ (traffic.writes(), 0);
}

TEST_F (ControlBinding, EachBarWritesItsOwnParameterOnce)
{
    const struct
    {
        size_t bar;
        double value;
        juce::RangedAudioParameter* parameter;
        float expected;
    } cases[] {
        { 0, 12.5, &floatParameterOf (processor, ParameterIndex::mix), 12.5f },
        { 1, -20.25, &floatParameterOf (processor, ParameterIndex::gainIn), -20.25f },
        { 2, 7.5, &floatParameterOf (processor, ParameterIndex::gainOut), 7.5f },
        { 3, 30.0, &floatParameterOf (processor, ParameterIndex::drive), 30.0f },
        { 4, 2.75, &floatParameterOf (processor, ParameterIndex::drive2), 2.75f },
        { 5, 440.0, &intParameterOf (processor, ParameterIndex::tone), 440.0f },
        { 6, 5000.0, &intParameterOf (processor, ParameterIndex::tonePost), 5000.0f },
        { 7, 80.0, &floatParameterOf (processor, ParameterIndex::symmetry), 80.0f },
    };

    for (const auto& c : cases)
    {
        const auto writesBefore = traffic.writes();
        moveByUser (*sliders()[c.bar], c.value);

        EXPECT_EQ (traffic.writes(), writesBefore + 1) << "bar " << c.bar;
        EXPECT_NEAR (c.parameter->convertFrom0to1 (c.parameter->getValue()), c.expected, 1.0e-3f) << "bar " << c.bar;
    }

    EXPECT_EQ (traffic.gestures(), 0);
}

TEST_F (ControlBinding, MovingToTheValueTheParameterHoldsWritesNothing)
{
    setUnderneath (floatParameterOf (processor, ParameterIndex::mix), 25.0f);
    setUnderneath (intParameterOf (processor, ParameterIndex::tonePost), 440.0f);

    // Before the next poll the bars still show the old values.
    moveByUser (*sliders()[0], 25.0);
    moveByUser (*sliders()[6], 440.0);

    EXPECT_EQ (traffic.writes(), 0);
}

TEST_F (ControlBinding, DoubleClickValueIsWrittenLikeAnyMove)
{
    moveByUser (*sliders()[5], 3000.0);
    moveByUser (*sliders()[5], sliders()[5]->getDoubleClickReturnValue());

    EXPECT_EQ (intParameterOf (processor, ParameterIndex::tone).get(), 20);
    EXPECT_EQ (traffic.writes(), 2);
}

TEST_F (ControlBinding, ClickingTheLitCellWritesNothingAndAnotherCellWritesItsMode)
{
    ASSERT_TRUE (modeCells()[0]->getToggleState());

    // Clicks are handled in order, so once the second one shows, the first has been handled.
    modeCells()[0]->triggerClick();
    modeCells()[2]->triggerClick();
    ASSERT_TRUE (dispatchUntil ([this] { return intParameterOf (processor, ParameterIndex::filterMode).get() == 2; }));

    EXPECT_EQ (traffic.writes(), 1);
    EXPECT_EQ (traffic.gestures(), 4); // a begin and an end per click
    EXPECT_FALSE (modeCells()[0]->getToggleState());
    EXPECT_FALSE (modeCells()[1]->getToggleState());
    EXPECT_TRUE (modeCells()[2]->getToggleState());

    modeCells()[1]->triggerClick();
    ASSERT_TRUE (dispatchUntil ([this] { return intParameterOf (processor, ParameterIndex::filterMode).get() == 1; }));
    EXPECT_EQ (traffic.writes(), 2);
}
