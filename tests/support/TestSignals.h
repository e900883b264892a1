#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

// Signals the tests feed the processor, each deterministic.
namespace TestSignals
{
    inline juce::AudioBuffer<float> sine (int numChannels, int numSamples, double frequency,
                                          double sampleRate, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

        return buffer;
    }

    inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float amplitude = 1.0f, unsigned seed = 1)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> distribution (-amplitude, amplitude);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, distribution (generator));

        return buffer;
    }

    inline juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), value, numSamples);

        return buffer;
    }

    // Root-mean-square level of one channel over [start, end).
    inline double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
    {
        double sum = 0.0;

        for (int i = start; i < end; ++i)
            sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);

        return std::sqrt (sum / (end - start));
    }
}
