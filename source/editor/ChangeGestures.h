#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The change gestures the editor's controls hold open, one count per parameter. Only the
// outermost begin and end reach the parameter, so a host gets whole, unnested pairs even
// where a control's notifications overlap (an accessibility client may set a slider in
// the middle of a drag). Whatever is still open when the editor closes mid-drag is ended
// then, so no host is left with a begin alone.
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
