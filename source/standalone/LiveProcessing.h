#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// Plays the processor live between an audio device's inputs and outputs. The device
// thread only copies, clears and calls processBlock: everything it needs is made when
// the device starts.
class LiveProcessing : public juce::AudioIODeviceCallback
{
public:
    explicit LiveProcessing (juce::AudioProcessor& processorToPlay);

    // Against feedback from a microphone near the speakers; on from the first start.
    std::atomic<bool> inputMuted { true };
    // A guitar on one input: the first input feeds both of the processor's channels.
    std::atomic<bool> monoInput { false };

    void prepare (double sampleRate, int maximumBlockSize);
    void process (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int numSamples) noexcept;

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceStopped() override;

private:
    void processPart (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs, int offset,
                      int length) noexcept;

    juce::AudioProcessor& processor;
    juce::AudioBuffer<float> channels;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE (LiveProcessing)
};
