#pragma once

#include "JackConnections.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

// Opens the device the application plays through: JACK whenever its server runs and the
// settings name no other device, the framework's first choice otherwise. While there is
// no sound it says why, and it watches for JACK's server (on the message thread, never
// the audio thread) to connect as soon as one runs again, as connected as before.
class LiveAudioDevice : private juce::Timer
{
public:
    // Told, on the message thread, what is wrong when the device is first opened and
    // whenever that changes; an empty text while there is sound, again whenever another
    // device, rate or block size plays.
    using ProblemListener = std::function<void (const juce::String& problem)>;

    LiveAudioDevice (juce::AudioDeviceManager& devices, ProblemListener listener);
    ~LiveAudioDevice() override;

    void open (const juce::XmlElement* savedSetup);

    const juce::String& problem() const
    {
        return currentProblem;
    }

private:
    void timerCallback() override;

    bool playing() const;
    bool jackLost() const;
    bool jackChosen() const;
    juce::AudioIODeviceType* jack() const;
    std::unique_ptr<juce::XmlElement> jackServerSetup() const;
    juce::String describeProblem() const;
    void check();

    juce::AudioDeviceManager& deviceManager;
    ProblemListener tell;
    JackConnections connections;
    bool jackInstalled = false;
    bool jackServerSeen = false;
    juce::String openError;
    juce::String currentProblem;
    // The problem, or the device that plays, as last told.
    juce::String lastTold;

    JUCE_DECLARE_NON_COPYABLE (LiveAudioDevice)
};
