#pragma once

#include "HighQualityChain.h"
#include "Quality.h"
#include "SignalChain.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The legacy chain or the high-quality one, as asked for block by block. A change of
// quality while playing fades from one to the other over fadeFrames, both running on
// the same input; otherwise only the one in use runs, the legacy one exactly as it always
// has. The high-quality chain starts each fade in from silence.
class SwitchedChain
{
public:
    static constexpr int fadeFrames = 1024;

    SwitchedChain() = default;

    // Allocates; not for the audio thread.
    void prepare (int samplesPerBlock, int numInputChannels, int numOutputChannels);

    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, const SignalChain::Settings& settings,
                  Quality wanted) noexcept;

private:
    void runChain (Quality quality, juce::AudioBuffer<float>& buffer, int numInputChannels,
                   const SignalChain::Settings& settings) noexcept;
    void processFading (juce::AudioBuffer<float>& buffer, int numInputChannels, const SignalChain::Settings& settings) noexcept;

    SignalChain legacy;
    HighQualityChain high;
    Quality current = Quality::legacy;
    Quality fadingTo = Quality::legacy;
    int fadePosition = 0; // frames into the fade; fadeFrames when none is under way
    juce::AudioBuffer<float> incoming;

    JUCE_DECLARE_NON_COPYABLE (SwitchedChain)
};
