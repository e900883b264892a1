#include "EditorPreferences.h"
#include "ParameterSet.h"
#include "EditorTestFixture.h"
#include "KrellformAudioProcessorEditor.h"

namespace
{
    KrellformAudioProcessorEditor& ours (juce::AudioProcessorEditor& editor)
    {
        return dynamic_cast<KrellformAudioProcessorEditor&> (editor);
    }

    // The editor as its host's window shows it: its bounds through its scale.
    juce::Image asShown (juce::AudioProcessorEditor& editor)
    {
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, (float) editor.getBoundsInParent().getWidth() / (float) editor.getWidth());
    }

    // Every window pixel at the zoom against the 1x pixel it enlarges. The 1x window's last
    // column is the framework's softened edge: its copies are left out.
    ::testing::AssertionResult isEnlargedExactly (const juce::Image& atOne, const juce::Image& zoomed, int zoom)
    {
        if (zoomed.getWidth() != atOne.getWidth() * zoom || zoomed.getHeight() != atOne.getHeight() * zoom)
            return ::testing::AssertionFailure() << "size " << zoomed.getWidth() << " x " << zoomed.getHeight();

        for (int y = 0; y < zoomed.getHeight(); ++y)
            for (int x = 0; x < (atOne.getWidth() - 1) * zoom; ++x)
                if (zoomed.getPixelAt (x, y) != atOne.getPixelAt (x / zoom, y / zoom))
                    return ::testing::AssertionFailure() << "at " << x << ", " << y << " of " << zoom << "x: "
                                                         << zoomed.getPixelAt (x, y).toDisplayString (true) << " for "
                                                         << atOne.getPixelAt (x / zoom, y / zoom).toDisplayString (true);

        return ::testing::AssertionSuccess();
    }
}

using EditorZoom = EditorTest;

// The bars stand between steps of their fill, where 1x has soft-edged pixels: the zoom
// must copy those as they are, not draw the bars afresh at a finer size.
TEST_F (EditorZoom, EveryZoomIsTheOneTimesPictureEnlargedExactly)
{
    setUnderneath (floatParameterOf (processor, ParameterIndex::drive), 17.3f);
    setUnderneath (floatParameterOf (processor, ParameterIndex::mix), 33.3f);
    intParameterOf (processor, ParameterIndex::filterMode) = 2;
    openEditor();
    ASSERT_TRUE (waitForPoll());
    const auto atOne = snapshot();

    for (int zoom : { 2, 3, 4, 1 })
    {
        ours (*editor).chooseZoom (zoom);
        EXPECT_EQ (ours (*editor).getZoom(), zoom);
        EXPECT_TRUE (isEnlargedExactly (atOne, asShown (*editor), zoom));
    }
}

TEST_F (EditorZoom, AControlRepaintedAtTheZoomStaysExact)
{
    openEditor();
    ours (*editor).chooseZoom (3);
    ASSERT_TRUE (waitForPoll());
    asShown (*editor);

    setUnderneath (floatParameterOf (processor, ParameterIndex::drive2), 31.0f);
    ASSERT_TRUE (dispatchUntil ([this] { return sliders()[4]->getValue() > 30.0; }));
    const auto zoomed = asShown (*editor);

    ours (*editor).chooseZoom (1);
    EXPECT_TRUE (isEnlargedExactly (snapshot(), zoomed, 3));
}

// The controls keep their 1x bounds; where the pointer lands is mapped through the zoom.
TEST_F (EditorZoom, ControlsAnswerAtTheirPlaceInTheEnlargedWindow)
{
    juce::Component host;
    host.setBounds (0, 0, 1000, 1000);
    host.setVisible (true);
    openEditor();
    host.addAndMakeVisible (*editor);
    ours (*editor).chooseZoom (2);
    const auto& drive = *sliders()[3];
    const auto centre = host.getLocalPoint (&drive, drive.getLocalBounds().getCentre());

    EXPECT_EQ (centre, drive.getBounds().getCentre() * 2);
    EXPECT_EQ (host.getComponentAt (centre), &drive);
    host.removeChildComponent (editor.get());
}

// A host that resizes the window: the editor takes the nearest whole size and shows it
// exactly, without making it the user's choice.
TEST_F (EditorZoom, AHostsResizeBecomesAWholeZoomShownExactly)
{
    openEditor();
    ASSERT_TRUE (waitForPoll());
    const auto atOne = snapshot();

    editor->setSize (700, 990);
    EXPECT_EQ (ours (*editor).getZoom(), 3);
    EXPECT_EQ (editor->getBoundsInParent(), juce::Rectangle<int> (690, 984));
    EXPECT_TRUE (isEnlargedExactly (atOne, asShown (*editor), 3));
    EXPECT_FALSE (readPreferences (defaultPreferencesFile()).zoom);

    editor->setScaleFactor (2.0f);
    EXPECT_EQ (editor->getBoundsInParent(), juce::Rectangle<int> (460, 656)) << "a host's scale after its resize";
}

TEST_F (EditorZoom, AHostScaleBecomesTheNearestWholeZoomUnlessTheUserChose)
{
    const struct
    {
        float hostScale;
        int zoom;
    } cases[] {
        { 1.0f, 1 },
        { 1.25f, 1 },
        { 1.5f, 2 },
        { 2.0f, 2 },
        { 2.6f, 3 },
        { 4.0f, 4 },
        { 6.0f, 4 },
        { 0.5f, 1 },
        { 0.0f, 1 },
        { -2.0f, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 1 },
    };

    openEditor();

    for (const auto& c : cases)
    {
        editor->setScaleFactor (c.hostScale);
        EXPECT_EQ (ours (*editor).getZoom(), c.zoom) << c.hostScale;
        // What the framework's wrappers tell the host.
        EXPECT_EQ (editor->getBoundsInParent(), juce::Rectangle<int> (230 * c.zoom, 328 * c.zoom)) << c.hostScale;
    }

    ours (*editor).chooseZoom (3);
    editor->setScaleFactor (2.0f);
    EXPECT_EQ (ours (*editor).getZoom(), 3);

    ours (*editor).chooseZoom ({});
    EXPECT_EQ (ours (*editor).getZoom(), 2) << "forgetting the choice follows the host again";
}

TEST_F (EditorZoom, TheChoiceIsKeptForTheNextEditorAndNeverInTheState)
{
    juce::MemoryBlock stateBefore, stateAfter;
    processor.getStateInformation (stateBefore);

    openEditor();
    ours (*editor).chooseZoom (2);
    editor.reset();

    EXPECT_EQ (readPreferences (defaultPreferencesFile()).zoom, 2);
    processor.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore);

    openEditor();
    EXPECT_EQ (ours (*editor).getZoom(), 2);
    EXPECT_EQ (editor->getBoundsInParent().getWidth(), 460);
}

// The menu lists each setting's section; picking a zoom there is the user's choice, and
// picking a quality the processor's.
TEST_F (EditorZoom, TheContextMenuOffersEveryStepAndTicksTheChoice)
{
    openEditor();
    ours (*editor).chooseZoom (2);
    const auto menu = editorMenuOf (ours (*editor).menuSections());

    juce::StringArray items, ticked;
    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
    {
        auto& entry = item.getItem();
        items.add (entry.text);
        if (entry.isTicked)
            ticked.add (entry.text);
        if (entry.text == juce::String::fromUTF8 ("3\xc3\x97") || entry.text.startsWith ("High"))
            entry.action();
    }

    EXPECT_EQ (items.joinIntoString ("|"), juce::String::fromUTF8 ("Zoom|1\xc3\x97|2\xc3\x97|3\xc3\x97|4\xc3\x97|Follow the screen|"
                                                                   "Quality|Legacy (as it always sounded)|High (anti-aliased, adds latency)"));
    EXPECT_EQ (ticked.joinIntoString ("|"), juce::String::fromUTF8 ("2\xc3\x97|Legacy (as it always sounded)"));
    EXPECT_EQ (readPreferences (defaultPreferencesFile()).zoom, 3);
    // The quality is the processor's, and reaches the host as its latency.
    EXPECT_EQ (processor.getQuality(), Quality::high);
    EXPECT_GT (processor.getLatencySamples(), 0);
}
