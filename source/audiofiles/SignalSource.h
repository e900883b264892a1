#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Where the audio to render comes from: an input file or the built-in signal.
class SignalSource
{
public:
    virtual ~SignalSource() = default;

    virtual int getNumChannels() const = 0;
    virtual double getSampleRate() const = 0;
    virtual juce::int64 getLengthInFrames() const = 0;

    // Fills the first numFrames of every channel with the next frames of the signal.
    virtual void read (juce::AudioBuffer<float>& destination, int numFrames) = 0;
};
