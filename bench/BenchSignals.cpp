/*
 * Builds the whole signal once, when a StreamedInput is constructed, so that refill only copies
 * from memory inside a case's timed loop.
 */
#include "BenchSignals.h"

#include "DemonstrationSignal.h"

#include <random>

namespace
{
    constexpr int noiseFrames = 1 << 17;

    // The same white noise for every case, so that their figures compare.
    juce::AudioBuffer<float> noise (int numChannels, int numSamples, float peak)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        std::mt19937 generator (1);
        std::uniform_real_distribution<float> distribution (-peak, peak);

        // One generator runs on from channel to channel, so the channels differ, yet the first is
        // the same for any channel count.
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, distribution (generator));

        return buffer;
    }

    juce::AudioBuffer<float> music()
    {
        const auto source = makeDemonstrationSignal();
        const auto numFrames = static_cast<int> (source->getLengthInFrames());
        juce::AudioBuffer<float> buffer (source->getNumChannels(), numFrames);
        source->read (buffer, numFrames);
        return buffer;
    }
}

// The channel count and peak apply to noise alone; music keeps its own channels and level.
StreamedInput::StreamedInput (BenchInput input, int numChannels, float noisePeak)
    : signal (input == BenchInput::noise ? noise (numChannels, noiseFrames, noisePeak) : music())
{
}
