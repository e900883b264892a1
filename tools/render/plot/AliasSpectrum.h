#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// Aliasing of a sine through a distortion, measured on one exact period of the steady
// state: the sine sits on a bin of a transform of numFrames frames and every harmonic on
// a multiple of it, so a rectangular window leaks nothing. Whatever else the spectrum
// holds, away from DC, folded back from above half the rate (or noise), is alias. The
// plot draws it, the tests hold the plug-in to it.
namespace AliasSpectrum
{
    constexpr int order = 16;
    constexpr int numFrames = 1 << order;

    // The bin nearest the frequency, odd so that no folded harmonic can land on a harmonic.
    inline int binNear (double frequency, double sampleRate)
    {
        const auto bin = (int) std::lround (frequency * numFrames / sampleRate);
        return bin | 1;
    }

    inline juce::AudioBuffer<float> sineOnBin (int bin, float peak, int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto phase = (double) ((long long) bin * i % numFrames) / numFrames;
            const auto x = peak * (float) std::sin (2.0 * juce::MathConstants<double>::pi * phase);

            for (int channel = 0; channel < numChannels; ++channel)
                buffer.setSample (channel, i, x);
        }

        return buffer;
    }

    struct Result
    {
        double worstAliasDb; // the largest alias bin, relative to the fundamental
        double aliasSumDb;   // every alias bin's power together, relative to the fundamental
        double fundamentalDb;
        int worstAliasBin;
    };

    // power[b] for b = 0 ... numFrames / 2.
    inline std::vector<double> powerSpectrumOf (const float* samples)
    {
        juce::dsp::FFT fft (order);
        std::vector<float> data (2 * numFrames, 0.0f);
        std::copy (samples, samples + numFrames, data.begin());
        fft.performRealOnlyForwardTransform (data.data(), true);

        std::vector<double> power (numFrames / 2 + 1);

        for (size_t b = 0; b < power.size(); ++b)
            power[b] = (double) data[2 * b] * data[2 * b] + (double) data[2 * b + 1] * data[2 * b + 1];

        return power;
    }

    inline bool isHarmonic (int bin, int fundamentalBin)
    {
        return bin % fundamentalBin == 0;
    }

    // samples: numFrames frames of the steady state of a sine on bin.
    inline Result measure (const float* samples, int bin)
    {
        const auto power = powerSpectrumOf (samples);
        const auto fundamental = power[(size_t) bin];
        double worst = 0.0, sum = 0.0;
        int worstBin = 0;

        for (int b = 1; b < (int) power.size(); ++b)
        {
            if (isHarmonic (b, bin))
                continue;

            sum += power[(size_t) b];

            if (power[(size_t) b] > worst)
            {
                worst = power[(size_t) b];
                worstBin = b;
            }
        }

        const auto db = [fundamental] (double p) { return 10.0 * std::log10 (std::max (p, 1.0e-300) / fundamental); };
        return { db (worst), db (sum), 10.0 * std::log10 (fundamental), worstBin };
    }
}
