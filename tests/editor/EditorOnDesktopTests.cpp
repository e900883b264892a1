#include "EditorTestFixture.h"
#include "ParameterSet.h"
#include "ParameterLog.h"

// The editor in a window on a display, where the framework gives it keyboard focus and an
// accessibility tree as it does in a host.
class EditorOnDesktop : public EditorTest
{
protected:
    void openOnDesktop()
    {
        openEditor();
        editor->setVisible (true);
        editor->addToDesktop (0);
    }
};

TEST_F (EditorOnDesktop, TheFocusedControlIsOutlinedAndOnlyIt)
{
    openOnDesktop();
    ASSERT_TRUE (waitForPoll());
    const auto unfocused = snapshot();

    for (auto* control : controls())
    {
        ASSERT_TRUE (dispatchUntil ([control] {
            control->grabKeyboardFocus();
            return control->hasKeyboardFocus (false);
        }));
        const auto focused = snapshot();
        const auto outline = control->getBounds();

        for (int y = 0; y < focused.getHeight(); ++y)
            for (int x = 0; x < focused.getWidth() - 1; ++x)
            {
                const auto onOutline = outline.contains (x, y) && !outline.reduced (1).contains (x, y);
                const auto pixel = focused.getPixelAt (x, y);

                if (onOutline)
                    ASSERT_EQ (pixel.getARGB(), 0xffd8e4e6u) << control->getTitle() << " at " << x << ", " << y;
                else
                    ASSERT_EQ (pixel, unfocused.getPixelAt (x, y)) << control->getTitle() << " at " << x << ", " << y;
            }
    }
}

// Keys as the window delivers them: to the control in focus, then up to the editor.
TEST_F (EditorOnDesktop, TabGoesRoundTheControlsAndArrowsMoveTheOneInFocus)
{
    openOnDesktop();
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // As a click on it does, once the window manager has given the window the keyboard.
    ASSERT_TRUE (dispatchUntil ([this] {
        editor->grabKeyboardFocus();
        return editor->hasKeyboardFocus (false);
    }));

    const auto press = [peer] (int key, int modifiers = 0) {
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys (modifiers);
        peer->handleKeyPress (juce::KeyPress (key, juce::ModifierKeys (modifiers), 0));
        juce::ModifierKeys::currentModifiers = {};
    };

    const auto order = controls();
    for (size_t step = 0; step <= order.size(); ++step)
    {
        press (juce::KeyPress::tabKey);
        ASSERT_TRUE (order[step % order.size()]->hasKeyboardFocus (false)) << "Tab " << step + 1 << " did not reach control " << step % order.size();
    }

    press (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (order.back()->hasKeyboardFocus (false)) << "Shift-Tab goes back, round the start";

    // Back to the drive bar, which the arrow keys then move as one gesture each.
    for (int i = 0; i < 4; ++i)
        press (juce::KeyPress::tabKey);
    ASSERT_TRUE (sliders()[3]->hasKeyboardFocus (false));
    ParameterLog traffic (processor);
    press (juce::KeyPress::endKey);
    EXPECT_EQ (floatParameterOf (processor, ParameterIndex::drive).get(), 50.0f);
    EXPECT_EQ (traffic.events, (std::vector<std::string> { "begin drive", "value drive", "end drive" }));
}

TEST_F (EditorOnDesktop, ScreenReadersReadNameRoleAndValue)
{
    setUnderneath (floatParameterOf (processor, ParameterIndex::drive), 12.0f);
    setUnderneath (intParameterOf (processor, ParameterIndex::tone), 440.0f);
    intParameterOf (processor, ParameterIndex::filterMode) = 1;
    openOnDesktop();
    ASSERT_TRUE (waitForPoll());

    const struct
    {
        const char* title;
        const char* value;
    } bars[] {
        { "Mix", "50.00%" },
        { "Gain in", "0.00 dB" },
        { "Gain out", "0.00 dB" },
        { "Drive", "12.00 dB" },
        { "Drive 2", "0.00 dB" },
        { "Tone", "440 Hz" },
        { "Tone Post", "20000 Hz" },
        { "Symmetry", "50.00%" },
    };

    auto* root = editor->getAccessibilityHandler();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTitle(), "Krellform");

    // The tree as a screen reader walks it, depth first from the editor.
    std::vector<juce::AccessibilityHandler*> controls;
    std::function<void (juce::AccessibilityHandler&)> walk = [&] (juce::AccessibilityHandler& handler) {
        for (auto* child : handler.getChildren())
        {
            const auto role = child->getRole();
            if (role == juce::AccessibilityRole::slider || role == juce::AccessibilityRole::radioButton)
                controls.push_back (child);
            walk (*child);
        }
    };
    walk (*root);
    ASSERT_EQ (controls.size(), std::size (bars) + 3);

    for (size_t i = 0; i < std::size (bars); ++i)
    {
        auto& handler = *controls[i];
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::slider);
        EXPECT_EQ (handler.getTitle(), bars[i].title);
        ASSERT_NE (handler.getValueInterface(), nullptr);
        EXPECT_EQ (handler.getValueInterface()->getCurrentValueAsString(), bars[i].value) << bars[i].title;
    }

    const char* cells[] { "Legacy filter", "6dB/octave", "12dB/octave" };
    for (size_t i = 0; i < 3; ++i)
    {
        auto& handler = *controls[std::size (bars) + i];
        EXPECT_EQ (handler.getRole(), juce::AccessibilityRole::radioButton);
        EXPECT_EQ (handler.getTitle(), cells[i]);
        EXPECT_EQ (handler.getCurrentState().isChecked(), i == 1) << cells[i];
    }
}

// A screen reader that sets a value does so as one gesture too.
TEST_F (EditorOnDesktop, AValueSetByAScreenReaderIsOneGesture)
{
    openOnDesktop();
    auto* handler = sliders()[3]->getAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    ParameterLog traffic (processor);

    handler->getValueInterface()->setValueAsString ("24");
    EXPECT_EQ (floatParameterOf (processor, ParameterIndex::drive).get(), 24.0f);
    EXPECT_EQ (traffic.events, (std::vector<std::string> { "begin drive", "value drive", "end drive" }));
}
