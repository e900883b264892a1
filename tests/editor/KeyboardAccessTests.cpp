/*
 * Hands key presses directly to the bars and mode cells, then checks whether the key was used, the
 * resulting value and the parameter events a ParameterLog recorded. A bar has its new value and
 * events as soon as keyPressed returns, while a cell's change is awaited through the message loop.
 * The last test compares the Tab order with the fixture's list of controls.
 */
#include "EditorTestFixture.h"
#include "ParameterSet.h"
#include "ParameterLog.h"

using KeyboardAccess = EditorTest;

TEST_F (KeyboardAccess, EachKeyPressIsOneWholeGesture)
{
    // Values stop at the end of the range: from 99.5 a page up gives 100, not 109.5.
    const struct
    {
        int bar;
        double from;
        int key;
        double to;
    } cases[] {
        { 0, 50.0, juce::KeyPress::rightKey, 51.0 },
        { 0, 50.0, juce::KeyPress::upKey, 51.0 },
        { 0, 50.0, juce::KeyPress::leftKey, 49.0 },
        { 0, 50.0, juce::KeyPress::downKey, 49.0 },
        { 0, 50.0, juce::KeyPress::pageUpKey, 60.0 },
        { 0, 50.0, juce::KeyPress::pageDownKey, 40.0 },
        { 0, 50.0, juce::KeyPress::homeKey, 0.0 },
        { 0, 50.0, juce::KeyPress::endKey, 100.0 },
        { 0, 99.5, juce::KeyPress::pageUpKey, 100.0 },
        // Along the skewed bar: a tenth of its length from the bottom is a quarter decibel.
        { 3, 0.0, juce::KeyPress::pageUpKey, 0.5 },
        // A hundredth of the length is less than a step here, but the bar still moves one.
        { 3, 0.0, juce::KeyPress::rightKey, 0.01 },
        { 5, 20.0, juce::KeyPress::leftKey, 16.0 },
        { 6, 20000.0, juce::KeyPress::homeKey, 1.0 },
    };

    openEditor();

    for (const auto& c : cases)
    {
        // The same index picks the bar and the parameter, so the bars must stand in the
        // processor's parameter order.
        auto& bar = *sliders()[(size_t) c.bar];
        auto& parameter = *processor.getParameters()[c.bar];
        // The synchronous notification reaches the parameter at once. The log starts after it, so
        // that setting the start value is not counted as part of the key's gesture.
        bar.setValue (c.from, juce::sendNotificationSync);
        ParameterLog traffic (processor);

        EXPECT_TRUE (bar.keyPressed (juce::KeyPress (c.key)));
        EXPECT_NEAR (bar.getValue(), c.to, 1e-9) << "bar " << c.bar << ", key " << c.key;
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&> (parameter).paramID.toStdString();
        // Comparing the whole list catches a second value event or a gesture left open, which a
        // check of the final value would miss.
        EXPECT_EQ (traffic.events, (std::vector<std::string> { "begin " + id, "value " + id, "end " + id }))
            << "bar " << c.bar << ", key " << c.key;
    }
}

TEST_F (KeyboardAccess, OtherKeysAndModifiedArrowsAreLeftToTheHost)
{
    openEditor();
    auto& mix = *sliders()[0];
    ParameterLog traffic (processor);

    // Returning false lets the key travel on to the parent components; a used key would stop here.
    for (const auto& key : { juce::KeyPress ('a'), juce::KeyPress (juce::KeyPress::tabKey),
                             juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::commandModifier, 0),
                             juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0) })
        EXPECT_FALSE (mix.keyPressed (key)) << key.getTextDescription();

    EXPECT_TRUE (traffic.events.empty());
}

TEST_F (KeyboardAccess, SpaceOrReturnSelectsACellAsAClickDoes)
{
    openEditor();
    ASSERT_TRUE (waitForPoll());

    // The second press picks a different cell from the first, so each one has a change to make.
    for (auto [cell, key] : { std::pair (2, juce::KeyPress::spaceKey), std::pair (1, juce::KeyPress::returnKey) })
    {
        ParameterLog traffic (processor);
        // The call goes through Component's public keyPressed; being virtual, it still runs the
        // cell's own handling.
        EXPECT_TRUE (static_cast<juce::Component*> (modeCells()[(size_t) cell])->keyPressed (juce::KeyPress (key)));
        ASSERT_TRUE (dispatchUntil ([&] { return intParameterOf (processor, ParameterIndex::filterMode).get() == cell; })) << cell;
        EXPECT_EQ (traffic.events, (std::vector<std::string> { "begin filtermode", "value filtermode", "end filtermode" }));
    }

    EXPECT_FALSE (static_cast<juce::Component*> (modeCells()[0])->keyPressed (juce::KeyPress ('x')));
}

// Tab reaches the eight bars in order and then the three cells, once each.
TEST_F (KeyboardAccess, TabVisitsEveryControlInReadingOrder)
{
    openEditor();
    // The controls lie on the editor's face, which keeps Tab among them.
    auto* face = editor->getChildComponent (0);
    ASSERT_TRUE (face->isKeyboardFocusContainer());
    // Comparing the full lists catches a wrong order as well as a missing, repeated or extra
    // component.
    EXPECT_EQ (face->createKeyboardFocusTraverser()->getAllComponents (face), controls());
}
