#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <random>

// The same white noise for every case, so that their figures compare.
inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, float peak = 1.0f)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> distribution (-peak, peak);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, distribution (generator));

    return buffer;
}

// The block's input again before each pass. Not makeCopyOf: its sample-by-sample loop
// costs more than half a microsecond at 512 frames, which would be timed with every case.
inline void refill (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, input, channel, 0, buffer.getNumSamples());
}

// Reported as time per stereo frame (printed with its unit, e.g. "4.2n" for 4.2 ns).
inline void setSamplesProcessed (benchmark::State& state, int blockSize)
{
    state.counters["time_per_sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
}
