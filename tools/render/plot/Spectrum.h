#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

// The long-term spectrum of audio as it passes: Hann-windowed transforms of about a fifth
// of a second, half overlapping, their power averaged over time and channels. Levels are
// dBFS of a sine: a full-scale sine reads 0 dB at its frequency.
class Spectrum
{
public:
    explicit Spectrum (double sampleRate);

    void add (const juce::AudioBuffer<float>& audio, int numFrames);

    struct Point
    {
        double frequency;
        double levelDb;
    };

    // Every band from the first above 0 Hz to the Nyquist frequency; audio shorter than
    // one transform is measured under a window of its own length, padded with silence.
    std::vector<Point> levels() const;

    static constexpr double silenceDb = -200.0;

private:
    struct Window
    {
        explicit Window (size_t length);

        std::vector<float> weights;
        double sum = 0.0;
    };

    // Adds the power in each band of every channel's first window-length frames.
    void transform (const std::vector<std::vector<float>>& frames, const Window& window, std::vector<double>& into) const;

    double sampleRate;
    juce::dsp::FFT fft;
    size_t size;
    Window window;
    // Per channel, the frames not yet transformed (up to one transform's length).
    std::vector<std::vector<float>> pending;
    int pendingFrames = 0;
    std::vector<double> powerSum;
    int transforms = 0;
};
