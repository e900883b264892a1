// The spectra drawn for a render: a sine reads its level in dBFS at its frequency, and
// the way the audio arrives (block sizes, a file shorter than one transform) changes nothing.

#include "Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double rate = 48000.0;

    juce::AudioBuffer<float> stereoSine (int numFrames, double frequency, double levelDb)
    {
        juce::AudioBuffer<float> sine (2, numFrames);
        const auto amplitude = std::pow (10.0, levelDb / 20.0);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numFrames; ++i)
                sine.setSample (channel, i, (float) (amplitude * std::sin (6.283185307179586 * frequency * i / rate)));

        return sine;
    }

    std::vector<Spectrum::Point> spectrumOf (const juce::AudioBuffer<float>& audio, int piece)
    {
        Spectrum spectrum (rate);

        for (int start = 0; start < audio.getNumSamples(); start += piece)
        {
            const auto numFrames = std::min (piece, audio.getNumSamples() - start);
            juce::AudioBuffer<float> block (const_cast<float* const*> (audio.getArrayOfReadPointers()), 2, start, numFrames);
            spectrum.add (block, numFrames);
        }

        return spectrum.levels();
    }

    double levelAt (const std::vector<Spectrum::Point>& points, double frequency)
    {
        return std::min_element (points.begin(), points.end(), [&] (const auto& a, const auto& b) {
                   return std::abs (a.frequency - frequency) < std::abs (b.frequency - frequency);
               })
            ->levelDb;
    }

    struct ArrivalCase
    {
        const char* name;
        int numFrames;
        int piece;
    };

    void PrintTo (const ArrivalCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class SpectrumOfASine : public testing::TestWithParam<ArrivalCase>
    {
    };
}

TEST_P (SpectrumOfASine, ReadsItsLevelAtItsFrequency)
{
    const auto& testCase = GetParam();
    const auto points = spectrumOf (stereoSine (testCase.numFrames, 1000.0, -20.0), testCase.piece);

    ASSERT_FALSE (points.empty());
    EXPECT_GT (points.front().frequency, 0.0);
    EXPECT_DOUBLE_EQ (points.back().frequency, rate / 2.0);

    const auto loudest = *std::max_element (points.begin(), points.end(),
                                            [] (const auto& a, const auto& b) { return a.levelDb < b.levelDb; });
    // Within the window's main lobe, and at most its scalloping loss below the level.
    const auto lobe = 2.0 * rate / testCase.numFrames;
    EXPECT_NEAR (loudest.frequency, 1000.0, std::max (lobe, 6.0));
    EXPECT_NEAR (loudest.levelDb, -20.0, 1.5);
    EXPECT_LT (levelAt (points, 10000.0), -100.0);
}

INSTANTIATE_TEST_SUITE_P (Arrivals, SpectrumOfASine,
                          testing::Values (ArrivalCase { "TwoSecondsInOneBlock", 96000, 96000 },
                                           ArrivalCase { "ShorterThanOneTransform", 1200, 100 }),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST (Spectrum, BlockSizesChangeNoLevel)
{
    const auto sine = stereoSine (50000, 440.0, -6.0);
    const auto whole = spectrumOf (sine, 50000);
    const auto pieces = spectrumOf (sine, 777);

    ASSERT_EQ (whole.size(), pieces.size());

    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ (whole[i].levelDb, pieces[i].levelDb) << whole[i].frequency << " Hz";
}

TEST (Spectrum, SilenceReadsAsSilence)
{
    juce::AudioBuffer<float> silence (2, 20000);
    silence.clear();

    for (const auto& point : spectrumOf (silence, 4096))
        ASSERT_EQ (point.levelDb, Spectrum::silenceDb) << point.frequency << " Hz";
}
