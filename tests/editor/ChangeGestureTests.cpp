#include "EditorTestFixture.h"
#include "ParameterSet.h"
#include "ParameterLog.h"

#include <string>
#include <vector>

namespace
{
    // A mouse event on the slider at the given fraction of its width, as the window delivers it.
    juce::MouseEvent mouseOn (juce::Slider& slider, double fraction, juce::ModifierKeys buttons, int clicks)
    {
        static auto time = juce::Time::getCurrentTime();
        time += juce::RelativeTime::milliseconds (50);
        const juce::Point<float> position ((float) (slider.getWidth() * fraction), slider.getHeight() * 0.5f);

        return { juce::Desktop::getInstance().getMainMouseSource(),
                 position,
                 buttons,
                 juce::MouseInputSource::defaultPressure,
                 juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation,
                 juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY,
                 &slider,
                 &slider,
                 time,
                 position,
                 time,
                 clicks,
                 false };
    }

    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

    void press (juce::Slider& slider, double at, int clicks = 1)
    {
        slider.mouseDown (mouseOn (slider, at, leftButton, clicks));
    }

    void dragTo (juce::Slider& slider, double at)
    {
        slider.mouseDrag (mouseOn (slider, at, leftButton, 1));
    }

    void release (juce::Slider& slider, double at)
    {
        slider.mouseUp (mouseOn (slider, at, {}, 1));
    }

    void drag (juce::Slider& slider)
    {
        press (slider, 0.2);
        dragTo (slider, 0.5);
        dragTo (slider, 0.8);
        release (slider, 0.8);
    }

    void turnWheel (juce::Slider& slider)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 0.5f;
        slider.mouseWheelMove (mouseOn (slider, 0.5, {}, 0), wheel);
    }

    // As the window delivers it: the double-click follows the second release.
    void doubleClick (juce::Slider& slider)
    {
        press (slider, 0.9);
        release (slider, 0.9);
        press (slider, 0.9, 2);
        release (slider, 0.9);
        slider.mouseDoubleClick (mouseOn (slider, 0.9, {}, 2));
    }
}

class ChangeGesture : public EditorTest
{
protected:
    ChangeGesture()
    {
        openEditor();
        EXPECT_TRUE (waitForPoll());
    }

    ParameterLog log { processor };
};

TEST_F (ChangeGesture, EveryWayOfMovingABarIsFramedByOneBeginAndOneEnd)
{
    using Events = std::vector<std::string>;
    const struct
    {
        const char* what;
        size_t bar;
        void (*move) (juce::Slider&);
        Events expected;
    } cases[] {
        { "drag", 3, drag, { "begin drive", "value drive", "value drive", "value drive", "end drive" } },
        { "drag of an integer bar", 5, drag, { "begin tone", "value tone", "value tone", "value tone", "end tone" } },
        { "wheel", 0, turnWheel, { "begin mix", "value mix", "end mix" } },
        // The first click moves the bar, the second lands where it already is, the reset
        // returns it: three gestures, none inside another.
        { "double-click", 7, doubleClick, { "begin symmetry", "value symmetry", "end symmetry", "begin symmetry", "end symmetry", "begin symmetry", "value symmetry", "end symmetry" } },
    };

    for (const auto& c : cases)
    {
        log.events.clear();
        c.move (*sliders()[c.bar]);
        EXPECT_EQ (log.events, c.expected) << c.what;
    }

    EXPECT_FLOAT_EQ (floatParameterOf (processor, ParameterIndex::symmetry).get(), 50.0f);
}

TEST_F (ChangeGesture, ClosingTheEditorMidDragEndsTheGesture)
{
    auto& driveBar = *sliders()[3];
    press (driveBar, 0.3);
    dragTo (driveBar, 0.6);
    editor.reset();

    const std::vector<std::string> expected { "begin drive", "value drive", "value drive", "end drive" };
    EXPECT_EQ (log.events, expected);
}

TEST_F (ChangeGesture, EachCellClickIsOneGestureWhetherOrNotItChangesTheMode)
{
    // Clicks are handled in order, so once the second one shows, the first has been handled.
    modeCells()[0]->triggerClick();
    modeCells()[1]->triggerClick();
    ASSERT_TRUE (dispatchUntil ([this] { return intParameterOf (processor, ParameterIndex::filterMode).get() == 1; }));

    const std::vector<std::string> expected { "begin filtermode", "end filtermode", "begin filtermode",
                                              "value filtermode", "end filtermode" };
    EXPECT_EQ (log.events, expected);
}
