#include "DemonstrationSignal.h"

#include <array>
#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double chordSeconds = 1.5;
    constexpr double noteSeconds = 0.1875;
    constexpr float peakLevel = 0.5f;

    // MIDI note numbers: the bass note, then the arpeggio rising through the chord.
    struct Chord
    {
        int bass;
        std::array<int, 4> notes;
    };

    constexpr std::array<Chord, 4> progression { {
        { 45, { 57, 60, 64, 69 } }, // Am
        { 41, { 57, 60, 65, 69 } }, // F
        { 48, { 55, 60, 64, 67 } }, // C
        { 43, { 55, 59, 62, 67 } }, // G
    } };

    double frequencyOf (int midiNote)
    {
        return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
    }

    // A bright pluck: the first harmonics of a sawtooth under a fast decay.
    double pluck (double frequency, double secondsSinceStart)
    {
        constexpr double twoPi = 6.283185307179586;
        double sum = 0.0;

        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            sum += std::sin (twoPi * frequency * harmonic * secondsSinceStart) / harmonic;

        return sum * std::exp (-6.0 * secondsSinceStart);
    }

    double bass (double frequency, double secondsSinceStart)
    {
        constexpr double twoPi = 6.283185307179586;
        return std::sin (twoPi * frequency * secondsSinceStart) * std::exp (-1.5 * secondsSinceStart);
    }

    juce::AudioBuffer<float> compose()
    {
        const auto numFrames = static_cast<int> (sampleRate * chordSeconds * progression.size());
        juce::AudioBuffer<float> music (2, numFrames);

        for (int frame = 0; frame < numFrames; ++frame)
        {
            const auto time = frame / sampleRate;
            const auto chordIndex = static_cast<size_t> (time / chordSeconds);
            const auto& chord = progression[chordIndex];
            const auto timeInChord = time - static_cast<double> (chordIndex) * chordSeconds;
            const auto noteIndex = static_cast<int> (timeInChord / noteSeconds);
            const auto timeInNote = timeInChord - noteIndex * noteSeconds;

            const auto note = pluck (frequencyOf (chord.notes[static_cast<size_t> (noteIndex) % chord.notes.size()]), timeInNote);
            const auto low = bass (frequencyOf (chord.bass), timeInChord);

            // The arpeggio steps between left and right; the bass stays in the middle.
            const auto noteOnLeft = noteIndex % 2 == 0 ? 0.7 : 0.3;
            music.setSample (0, frame, static_cast<float> (note * noteOnLeft + low * 0.5));
            music.setSample (1, frame, static_cast<float> (note * (1.0 - noteOnLeft) + low * 0.5));
        }

        music.applyGain (peakLevel / music.getMagnitude (0, numFrames));
        return music;
    }

    class DemonstrationSignal : public SignalSource
    {
    public:
        int getNumChannels() const override
        {
            return music.getNumChannels();
        }
        double getSampleRate() const override
        {
            return sampleRate;
        }
        juce::int64 getLengthInFrames() const override
        {
            return music.getNumSamples();
        }

        void read (juce::AudioBuffer<float>& destination, int numFrames) override
        {
            for (int channel = 0; channel < music.getNumChannels(); ++channel)
                destination.copyFrom (channel, 0, music, channel, position, numFrames);

            position += numFrames;
        }

    private:
        juce::AudioBuffer<float> music = compose();
        int position = 0;
    };
}

std::unique_ptr<SignalSource> makeDemonstrationSignal()
{
    return std::make_unique<DemonstrationSignal>();
}
