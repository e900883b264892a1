#include "StandaloneWindow.h"

#include "KrellformAudioProcessorEditor.h"

namespace
{
    constexpr int barRowHeight = 26;
    constexpr int barMargin = 3;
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
                                                                       &monoInput, &muteInput, &highQuality })
            addAndMakeVisible (control);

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
        auto bar = area.removeFromTop (barHeight()).reduced (barMargin);
        auto buttons = bar.removeFromTop (barRowHeight - barMargin);
        layOutEvenly (buttons, { &audioSettings, &saveState, &loadState });
        bar.removeFromTop (barMargin);
        layOutEvenly (bar, { &monoInput, &muteInput, &highQuality });
        editorHolder.setBounds (area);
    }

private:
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
        setSize (shown.getWidth(), barHeight() + shown.getHeight());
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
        return 2 * barRowHeight + barMargin;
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
}

StandaloneWindow::~StandaloneWindow()
{
    if (viewMenu != nullptr)
        removeKeyListener (viewMenu.get());

    setMenuBar (nullptr);
    clearContentComponent();
}

void StandaloneWindow::closeButtonPressed()
{
    windowActions.quit();
}

void StandaloneWindow::showAudioSettings()
{
    // One or two inputs, two outputs: the processor plays stereo.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 1, 2, 2, 2, false, false, true, false);
    selector->setSize (500, 450);

    juce::DialogWindow::LaunchOptions dialog;
    dialog.content.setOwned (selector.release());
    dialog.dialogTitle = "Krellform audio settings";
    dialog.dialogBackgroundColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    dialog.escapeKeyTriggersCloseButton = true;
    dialog.useNativeTitleBar = true;
    dialog.resizable = false;
    dialog.launchAsync();
}
