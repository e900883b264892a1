#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The change gestures the editor's controls hold open, one count per parameter. A slider
// nests its drag notifications (the second press of a double-click begins a drag, and the
// reset it makes is a drag of its own), but a host wants exactly one begin and one end per
// gesture: only the outermost begin and end reach the parameter. Whatever is still open
// when the editor closes mid-drag is ended then, so no host is left with a begin alone.
class ChangeGestures
{
public:
    explicit ChangeGestures (const juce::Array<juce::AudioProcessorParameter*>& parametersToTrack);
    ~ChangeGestures();

    void begin (juce::AudioProcessorParameter& parameter);
    void end (juce::AudioProcessorParameter& parameter);

    ChangeGestures (const ChangeGestures&) = delete;
    ChangeGestures& operator= (const ChangeGestures&) = delete;

private:
    const juce::Array<juce::AudioProcessorParameter*> parameters;
    std::vector<int> depths;
};
