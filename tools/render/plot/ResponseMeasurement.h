#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

// What a processor does to steady sines in both channels, found by running it. The
// processor comes prepared for two channels at this rate and block size, and is run in
// blocks of that size with its settings as they are. Levels are dBFS, gains dB, and
// silence reads as silenceDb, so every number stays finite.
namespace ResponseMeasurement
{
    inline constexpr double silenceDb = -200.0;

    // The transfer curve: a 1 kHz tone stepped from -60 to +6 dBFS in half-decibel steps.
    inline constexpr double toneFrequency = 1000.0;
    inline constexpr double lowestToneDb = -60.0;
    inline constexpr double highestToneDb = 6.0;
    inline constexpr double toneStepDb = 0.5;

    // The 1 kHz tone has to lie well below the Nyquist frequency.
    inline constexpr double lowestSampleRate = 4.0 * toneFrequency;

    struct TransferPoint
    {
        double inputDb;
        // By channel: the highest output sample, and the magnitude of the lowest, so that
        // an asymmetric curve shows as two.
        std::array<double, 2> positiveDb;
        std::array<double, 2> negativeDb;
    };

    std::vector<TransferPoint> measureTransfer (juce::AudioProcessor& processor, double sampleRate, int blockSize);

    // The magnitude response at a small level: sines at 24 frequencies an octave from
    // 20 Hz up to just below the Nyquist frequency, where the image of a sine meets it.
    inline constexpr double responseLevelDb = -40.0;
    inline constexpr double lowestFrequency = 20.0;
    inline constexpr double highestFrequencyRatio = 0.495;
    inline constexpr int pointsPerOctave = 24;

    struct ResponsePoint
    {
        double frequency;
        // By channel: the output's component at this frequency against the input's.
        std::array<double, 2> gainDb;
    };

    std::vector<ResponsePoint> measureResponse (juce::AudioProcessor& processor, double sampleRate, int blockSize);

    // Aliasing: a 5 kHz sine at -6 dBFS (on the nearest band of a 65536-point transform),
    // held for a second to settle, then one whole transform of the left channel.
    inline constexpr double aliasToneFrequency = 5000.0;
    inline constexpr double aliasToneDb = -6.0;

    struct AliasBand
    {
        double frequency;
        double levelDb; // dBFS of a sine
        bool harmonic;  // a multiple of the tone's band; everything else is alias or noise
    };

    struct Aliasing
    {
        std::vector<AliasBand> bands; // every band above 0 Hz up to the Nyquist frequency
        double worstAliasDb;          // the loudest alias band against the tone's own
    };

    Aliasing measureAliasing (juce::AudioProcessor& processor, double sampleRate, int blockSize);
}
