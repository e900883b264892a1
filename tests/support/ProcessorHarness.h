#pragma once

#include "KrellformAudioProcessor.h"
#include "ParameterSet.h"

#include <initializer_list>
#include <utility>

// Each parameter to its value, in the order given, assigned as the editor assigns them.
inline void setParameters (juce::AudioProcessor& processor, std::initializer_list<std::pair<int, float>> values)
{
    for (const auto& [index, value] : values)
    {
        if (parameterTable[index].parameterClass == ParameterClass::floatingPoint)
            floatParameterOf (processor, index) = value;
        else
            intParameterOf (processor, index) = (int) value;
    }
}

// As a host prepares a processor: a mono or stereo layout, then prepareToPlay.
inline void prepareAsHost (KrellformAudioProcessor& processor, int numChannels, double sampleRate, int blockSize)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    processor.setBusesLayout (layout);
    processor.prepareToPlay (sampleRate, blockSize);
}

// Drives a processor the way a host does: bus layout, preparation, then blocks.
struct ProcessorHarness
{
    explicit ProcessorHarness (int numChannels = 2, double sampleRate = 44100.0, int blockSize = 512)
    {
        prepareAsHost (processor, numChannels, sampleRate, blockSize);
    }

    // Processes the whole buffer in place, in blocks of blockSize samples.
    void process (juce::AudioBuffer<float>& buffer, int blockSize = 512)
    {
        juce::MidiBuffer midi;

        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            processor.processBlock (block, midi);
        }
    }

    juce::AudioBuffer<float> processed (const juce::AudioBuffer<float>& input, int blockSize = 512)
    {
        juce::AudioBuffer<float> output (input);
        process (output, blockSize);
        return output;
    }

    KrellformAudioProcessor processor;
};
