#pragma once

#include "LiveProcessing.h"
#include "Quality.h"
#include "ViewMenu.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The plug-in's editor in a window of its own, under a bar with what the plug-in's host
// would otherwise offer: the audio device, saving and loading the sound, the input and
// the quality; above them the View menu.
class StandaloneWindow : public juce::DocumentWindow, private juce::FocusChangeListener, private juce::ChangeListener
{
public:
    struct Actions
    {
        std::function<void()> saveState;
        std::function<void()> loadState;
        std::function<void()> quit;
        // The processor's quality, which is no parameter the editor shows.
        std::function<Quality()> quality;
        std::function<void (Quality)> setQuality;
    };

    StandaloneWindow (juce::AudioProcessor& processor, LiveProcessing& live, juce::AudioDeviceManager& devices,
                      Actions actions);
    ~StandaloneWindow() override;

    void closeButtonPressed() override;

    // Where the window is as the user sees it: the top-left of its frame, where it has one.
    // What is kept between runs, so that a start puts it back exactly there.
    juce::Point<int> framePosition() const;
    void placeFrameAt (juce::Point<int> place);

    // A line above the bar while there is no sound; an empty text takes it away.
    void showProblem (const juce::String& problem);

private:
    class Content;

    void showAudioSettings();
    void globalFocusChanged (juce::Component* focused) override;
    // The device's rate and block size under the bar, while it plays.
    void changeListenerCallback (juce::ChangeBroadcaster* devices) override;
    void showBlocks();
    juce::Point<int> frameCorner() const;

    juce::AudioDeviceManager& deviceManager;
    Actions windowActions;
    std::unique_ptr<ViewMenu> viewMenu;

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindow)
};
