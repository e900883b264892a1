#include "LiveProcessing.h"

namespace
{
    constexpr int processorChannels = 2;
}

LiveProcessing::LiveProcessing (juce::AudioProcessor& processorToPlay)
    : processor (processorToPlay)
{
}

void LiveProcessing::prepare (double sampleRate, int maximumBlockSize)
{
    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (stereo);
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor.prepareToPlay (sampleRate, maximumBlockSize);

    channels.setSize (processorChannels, juce::jmax (1, maximumBlockSize));
    // Room for any events a processor might add, so that clearing never frees.
    noMidi.ensureSize (256);
}

// A device may hand over more samples than it announced: they are played in parts of
// the prepared size, which is also what a host at that block size would give.
void LiveProcessing::process (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                              int numSamples) noexcept
{
    const auto partSize = channels.getNumSamples();

    for (int offset = 0; offset < numSamples; offset += partSize)
        processPart (inputs, numInputs, outputs, numOutputs, offset, juce::jmin (partSize, numSamples - offset));
}

void LiveProcessing::processPart (const float* const* inputs, int numInputs, float* const* outputs, int numOutputs,
                                  int offset, int length) noexcept
{
    const auto muted = inputMuted.load (std::memory_order_relaxed);
    const auto fromFirstInput = monoInput.load (std::memory_order_relaxed) || numInputs < 2;

    for (int channel = 0; channel < processorChannels; ++channel)
    {
        const auto source = fromFirstInput ? 0 : channel;

        if (muted || source >= numInputs || inputs[source] == nullptr)
            channels.clear (channel, 0, length);
        else
            channels.copyFrom (channel, 0, inputs[source] + offset, length);
    }

    juce::AudioBuffer<float> part (channels.getArrayOfWritePointers(), processorChannels, length);
    noMidi.clear();
    processor.processBlock (part, noMidi);

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        if (outputs[channel] == nullptr)
            continue;

        if (channel < processorChannels)
            juce::FloatVectorOperations::copy (outputs[channel] + offset, part.getReadPointer (channel), length);
        else
            juce::FloatVectorOperations::clear (outputs[channel] + offset, length);
    }
}

void LiveProcessing::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    prepare (device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples());
}

void LiveProcessing::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                       float* const* outputs, int numOutputs, int numSamples,
                                                       const juce::AudioIODeviceCallbackContext&)
{
    process (inputs, numInputs, outputs, numOutputs, numSamples);
}

void LiveProcessing::audioDeviceStopped()
{
    processor.releaseResources();
}
