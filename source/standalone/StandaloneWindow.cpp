#include "StandaloneWindow.h"

#include "KrellformAudioProcessorEditor.h"

#if JUCE_LINUX || JUCE_BSD
#include <KrellformWindowIcon.h>
#endif

namespace
{
    constexpr int barRowHeight = 26;
    constexpr int barMargin = 3;
    constexpr int blocksRowHeight = 14;
    constexpr int problemPadding = 4;
    constexpr float problemFontHeight = 14.0f;
    const auto problemColour = juce::Colour (0xffffd75e);

    // What keeps the application from playing, in as many lines as the window's width
    // needs: a dialog would hide behind the window where there is no window manager.
    class ProblemLine : public juce::Component
    {
    public:
        void setText (const juce::String& newText)
        {
            text = newText;
            repaint();
        }

        int heightFor (int width) const
        {
            return text.isEmpty() ? 0 : juce::roundToInt (std::ceil (arrange (width).getBoundingBox (0, -1, true).getBottom())) + problemPadding;
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (problemColour);
            g.setColour (juce::Colours::black);
            arrange (getWidth()).draw (g);
        }

    private:
        juce::GlyphArrangement arrange (int width) const
        {
            juce::GlyphArrangement lines;
            lines.addJustifiedText (juce::Font (problemFontHeight), text, (float) problemPadding,
                                    (float) problemPadding + problemFontHeight, (float) (width - 2 * problemPadding),
                                    juce::Justification::left);
            return lines;
        }

        juce::String text;
    };

    // Room for the tallest set of the selector's controls (a device with both channel lists).
    constexpr int audioSettingsWidth = 500;
    constexpr int audioSettingsHeight = 450;

    // The framework's device selector changes its height with the device's controls, and a
    // dialog following it would not show them: a window manager keeps a fixed-size dialog as
    // it first was, and without one the part it grows into is not drawn. In a panel of one
    // size the selector changes inside the window, where every change is drawn.
    class AudioSettingsPanel : public juce::Component
    {
    public:
        explicit AudioSettingsPanel (juce::AudioDeviceManager& devices)
            // One or two inputs, two outputs: the processor plays stereo.
            : selector (devices, 1, 2, 2, 2, false, false, true, false)
        {
            addAndMakeVisible (selector);
            setSize (audioSettingsWidth, audioSettingsHeight);
        }

        void resized() override
        {
            selector.setBounds (getLocalBounds().withHeight (selector.getHeight()));
        }

    private:
        juce::AudioDeviceSelectorComponent selector;
    };
}

class StandaloneWindow::Content : public juce::Component, private juce::Timer
{
public:
    Content (juce::AudioProcessor& processor, LiveProcessing& liveProcessing, StandaloneWindow& owner)
        : live (liveProcessing), quality (owner.windowActions.quality), editor (processor.createEditorIfNeeded())
    {
        audioSettings.onClick = [&owner] { owner.showAudioSettings(); };
        saveState.onClick = [&owner] { owner.windowActions.saveState(); };
        loadState.onClick = [&owner] { owner.windowActions.loadState(); };

        monoInput.setToggleState (live.monoInput.load(), juce::dontSendNotification);
        monoInput.onClick = [this] { live.monoInput = monoInput.getToggleState(); };
        muteInput.setToggleState (live.inputMuted.load(), juce::dontSendNotification);
        muteInput.onClick = [this] { live.inputMuted = muteInput.getToggleState(); };

        blocks.setFont (juce::Font (12.0f));
        blocks.setJustificationType (juce::Justification::centred);
        blocks.setColour (juce::Label::textColourId, juce::Colours::lightgrey);

        highQuality.onClick = [this, &owner] {
            owner.windowActions.setQuality (highQuality.getToggleState() ? Quality::high : Quality::legacy);
        };
        showQuality();
        // A loaded state brings its own quality.
        startTimer (250);

        monoInput.setTooltip ("Feed the first input to both channels");
        highQuality.setTooltip ("High quality: the drives anti-aliased, 54 samples later; off is the legacy sound");
        muteInput.setTooltip ("Silence the input, against feedback from a microphone near the speakers");

        for (auto* control : std::initializer_list<juce::Component*> { &audioSettings, &saveState, &loadState,
                                                                       &monoInput, &muteInput, &highQuality, &blocks })
            addAndMakeVisible (control);

        addChildComponent (problem);

        // The editor's zoom is its scale, which scales its position too: it lies at the
        // top left of a holder of its own, and the window follows each change of it.
        editorHolder.addAndMakeVisible (editor.get());
        editorHolder.onChildBoundsChanged = [this] { fitTheEditor(); };
        addAndMakeVisible (editorHolder);
        fitTheEditor();
    }

    KrellformAudioProcessorEditor* ourEditor() const
    {
        return dynamic_cast<KrellformAudioProcessorEditor*> (editor.get());
    }

    void showProblem (const juce::String& text)
    {
        problem.setText (text);
        problem.setVisible (text.isNotEmpty());
        // The window follows: the line takes room of its own rather than hiding the bar.
        fitTheEditor();
    }

    // The filter modes with a slope take their settings once a block, so a take is
    // rendered again bit for bit only at the block size it was played at.
    void showBlocks (juce::AudioIODevice* playing)
    {
        if (playing == nullptr)
        {
            blocks.setText ({}, juce::dontSendNotification);
            return;
        }

        const auto size = juce::String (playing->getCurrentBufferSizeSamples());
        blocks.setText (juce::String (juce::roundToInt (playing->getCurrentSampleRate())) + " Hz, blocks of " + size + " frames",
                        juce::dontSendNotification);
        blocks.setTooltip ("krellform-render --block " + size + " renders what is played here bit for bit");
    }

    ~Content() override
    {
        // The processor keeps a pointer to its editor until it is told it has gone.
        if (auto* processor = editor->getAudioProcessor())
            processor->editorBeingDeleted (editor.get());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    }

    void resized() override
    {
        auto area = getLocalBounds();
        problem.setBounds (area.removeFromTop (problemRoom (getWidth())));
        auto bar = area.removeFromTop (barHeight()).reduced (barMargin);
        auto buttons = bar.removeFromTop (barRowHeight - barMargin);
        layOutEvenly (buttons, { &audioSettings, &saveState, &loadState });
        bar.removeFromTop (barMargin);
        blocks.setBounds (bar.removeFromBottom (blocksRowHeight));
        layOutEvenly (bar, { &monoInput, &muteInput, &highQuality });
        editorHolder.setBounds (area);
    }

private:
    int problemRoom (int width) const
    {
        return problem.heightFor (width);
    }

    struct EditorHolder : public juce::Component
    {
        std::function<void()> onChildBoundsChanged;
        void childBoundsChanged (juce::Component*) override
        {
            onChildBoundsChanged();
        }
    };

    void fitTheEditor()
    {
        const auto shown = editor->getBoundsInParent();
        setSize (shown.getWidth(), problemRoom (shown.getWidth()) + barHeight() + shown.getHeight());
    }

    void timerCallback() override
    {
        showQuality();
    }

    void showQuality()
    {
        highQuality.setToggleState (quality() == Quality::high, juce::dontSendNotification);
    }

    static int barHeight()
    {
        return 2 * barRowHeight + barMargin + blocksRowHeight;
    }

    static void layOutEvenly (juce::Rectangle<int> row, std::initializer_list<juce::Component*> controls)
    {
        const auto width = row.getWidth() / static_cast<int> (controls.size());

        for (auto* control : controls)
            control->setBounds (row.removeFromLeft (width).reduced (1, 0));
    }

    LiveProcessing& live;
    const std::function<Quality()>& quality;
    juce::TextButton audioSettings { "Audio..." }, saveState { "Save state..." }, loadState { "Load state..." };
    juce::ToggleButton monoInput { "Mono input" }, muteInput { "Mute input" }, highQuality { "Anti-alias" };
    juce::Label blocks;
    ProblemLine problem;
    EditorHolder editorHolder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::TooltipWindow tooltips { this };
};

StandaloneWindow::StandaloneWindow (juce::AudioProcessor& processor, LiveProcessing& live,
                                    juce::AudioDeviceManager& devices, Actions actions)
    : juce::DocumentWindow ("Krellform", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false),
      deviceManager (devices), windowActions (std::move (actions))
{
    setUsingNativeTitleBar (true);
    auto* content = new Content (processor, live, *this);

    // The menu bar first, so the window is sized for it and the content together.
    if (auto* editor = content->ourEditor())
    {
        viewMenu = std::make_unique<ViewMenu> (*editor);
        setMenuBar (viewMenu.get());
        addKeyListener (viewMenu.get());
    }

    setContentOwned (content, true);
    setResizable (false, false);

    // Only now, with the native title bar chosen: choosing it later makes a new X window.
    addToDesktop();

#if JUCE_LINUX || JUCE_BSD
    // For the task bar and the window switcher; on Windows the window takes the
    // executable's icon.
    if (auto* peer = getPeer())
        peer->setIcon (juce::PNGImageFormat::loadFrom (KrellformWindowIcon::krellform128_png,
                                                       static_cast<size_t> (KrellformWindowIcon::krellform128_pngSize)));
#endif

    juce::Desktop::getInstance().addFocusChangeListener (this);
    deviceManager.addChangeListener (this);
    showBlocks();
}

StandaloneWindow::~StandaloneWindow()
{
    deviceManager.removeChangeListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    if (viewMenu != nullptr)
        removeKeyListener (viewMenu.get());

    setMenuBar (nullptr);
    clearContentComponent();
}

// Focus moves when a dialog of the application's closes. Where no window manager keeps
// what lay under it, only what changed since would be drawn again.
void StandaloneWindow::globalFocusChanged (juce::Component*)
{
    repaint();
}

void StandaloneWindow::closeButtonPressed()
{
    windowActions.quit();
}

// The frame's left and top edges; none where there is no frame (yet).
juce::Point<int> StandaloneWindow::frameCorner() const
{
    const auto* peer = getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize();
    return frame ? juce::Point<int> (frame->getLeft(), frame->getTop()) : juce::Point<int>();
}

juce::Point<int> StandaloneWindow::framePosition() const
{
    return getPosition() - frameCorner();
}

void StandaloneWindow::placeFrameAt (juce::Point<int> place)
{
#if JUCE_LINUX || JUCE_BSD
    // The window manager puts the frame's corner where the window is asked to go.
    setTopLeftPosition (place);
#else
    // The framework puts the frame around the place asked for.
    setTopLeftPosition (place + frameCorner());
#endif
}

void StandaloneWindow::showProblem (const juce::String& problem)
{
    if (auto* content = dynamic_cast<Content*> (getContentComponent()))
        content->showProblem (problem);

    showBlocks();

    // Grown at the bottom of the screen, the window moves up rather than hide its foot,
    // but never above the screen's top.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
    {
        const auto& area = display->userArea;
        const auto top = juce::jmax (area.getY(), juce::jmin (getY(), area.getBottom() - getHeight()));

        if (top != getY())
            setTopLeftPosition (getX(), top);
    }
}

void StandaloneWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showBlocks();
}

void StandaloneWindow::showBlocks()
{
    auto* device = deviceManager.getCurrentAudioDevice();

    if (auto* content = dynamic_cast<Content*> (getContentComponent()))
        content->showBlocks (device != nullptr && device->isPlaying() ? device : nullptr);
}

void StandaloneWindow::showAudioSettings()
{
    juce::DialogWindow::LaunchOptions dialog;
    dialog.content.setOwned (new AudioSettingsPanel (deviceManager));
    dialog.dialogTitle = "Krellform audio settings";
    dialog.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = true;
    dialog.resizable = false;
    dialog.launchAsync();
}
