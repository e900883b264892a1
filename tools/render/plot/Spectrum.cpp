#include "Spectrum.h"

#include <cmath>

namespace
{
    // About 5 Hz bands at any rate, so that the lowest octaves still show.
    int orderFor (double sampleRate)
    {
        int order = 8;

        while ((1 << order) < sampleRate / 5.0 && order < 18)
            ++order;

        return order;
    }
}

Spectrum::Window::Window (size_t length)
    : weights (length)
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (weights.data(), length,
                                                              juce::dsp::WindowingFunction<float>::hann, false);

    for (auto weight : weights)
        sum += weight;
}

Spectrum::Spectrum (double rate)
    : sampleRate (rate), fft (orderFor (rate)), size ((size_t) fft.getSize()), window (size)
{
    powerSum.assign (size / 2 + 1, 0.0);
}

void Spectrum::add (const juce::AudioBuffer<float>& audio, int numFrames)
{
    const auto length = (int) size;

    if (pending.size() != (size_t) audio.getNumChannels())
        pending.assign ((size_t) audio.getNumChannels(), std::vector<float> (size));

    for (int done = 0; done < numFrames;)
    {
        const auto taken = juce::jmin (numFrames - done, length - pendingFrames);

        for (size_t channel = 0; channel < pending.size(); ++channel)
            std::copy_n (audio.getReadPointer ((int) channel, done), taken, pending[channel].begin() + pendingFrames);

        done += taken;
        pendingFrames += taken;

        if (pendingFrames == length)
        {
            transform (pending, window, powerSum);
            ++transforms;

            // Half of each transform is the first half of the next.
            for (auto& frames : pending)
                std::copy (frames.begin() + length / 2, frames.end(), frames.begin());

            pendingFrames = length / 2;
        }
    }
}

void Spectrum::transform (const std::vector<std::vector<float>>& frames, const Window& shape, std::vector<double>& into) const
{
    std::vector<float> work (2 * size);

    for (const auto& channel : frames)
    {
        std::fill (work.begin(), work.end(), 0.0f);

        for (size_t i = 0; i < shape.weights.size(); ++i)
            work[i] = channel[i] * shape.weights[i];

        fft.performFrequencyOnlyForwardTransform (work.data(), true);

        for (size_t bin = 0; bin < into.size(); ++bin)
        {
            // The amplitude of a sine in this band.
            const auto amplitude = 2.0 * work[bin] / shape.sum;
            into[bin] += amplitude * amplitude;
        }
    }
}

std::vector<Spectrum::Point> Spectrum::levels() const
{
    auto power = powerSum;
    auto count = transforms;

    if (count == 0 && pendingFrames > 1)
    {
        transform (pending, Window ((size_t) pendingFrames), power);
        count = 1;
    }

    std::vector<Point> points;
    const auto bandWidth = sampleRate / (double) size;
    const auto channels = juce::jmax<size_t> (1, pending.size());

    for (size_t bin = 1; bin < power.size(); ++bin)
    {
        const auto meanPower = count == 0 ? 0.0 : power[bin] / (count * (double) channels);
        points.push_back ({ (double) bin * bandWidth,
                            meanPower > 0.0 ? juce::jmax (silenceDb, 10.0 * std::log10 (meanPower)) : silenceDb });
    }

    return points;
}
