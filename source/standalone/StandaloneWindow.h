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
class StandaloneWindow : public juce::DocumentWindow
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

private:
    class Content;

    void showAudioSettings();

    juce::AudioDeviceManager& deviceManager;
    Actions windowActions;
    std::unique_ptr<ViewMenu> viewMenu;

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindow)
};
