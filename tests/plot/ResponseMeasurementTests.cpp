// The plot's numbers, measured through the built VST3, against what the chain is known to
// do: unity at mix 0, the clip ceilings and the symmetry's split, and the -3 dB points of
// the Butterworth filters.

#include "BuiltPlugins.h"
#include "LoadOrFail.h"
#include "PlainProcessor.h"
#include "PlotSettings.h"
#include "ResponseMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace ResponseMeasurement;

namespace
{
    constexpr int blockSize = 512;

    double decibels (double gain)
    {
        return 20.0 * std::log10 (gain);
    }

    // The wet path alone, its filters far from 1 kHz: mix 100, no high-pass, a first-order
    // low-pass at 10 kHz (whose impulse response never goes negative, so a clipped tone
    // keeps its ceiling), symmetry 50 (half of each side).
    const std::vector<PlotSetting> wetPath { { ParameterIndex::mix, 100.0f },
                                             { ParameterIndex::tone, 0.0f },
                                             { ParameterIndex::tonePost, 10000.0f },
                                             { ParameterIndex::filterMode, 1.0f } };

    class Measured : public testing::Test
    {
    protected:
        std::unique_ptr<HostedPlugin> load (double sampleRate, const std::vector<PlotSetting>& settings,
                                            const std::vector<PlotSetting>& more = {})
        {
            auto plugin = loadOrFail (builtVst3(), sampleRate, blockSize);

            if (plugin != nullptr)
            {
                applySettings (plugin->getInstance(), settings);
                applySettings (plugin->getInstance(), more);
                plugin->getInstance().prepareToPlay (sampleRate, blockSize);
            }

            return plugin;
        }

        juce::ScopedJuceInitialiser_GUI framework;
    };

    struct TransferCase
    {
        const char* name;
        std::vector<PlotSetting> settings;
        // Input levels where the expectation holds.
        double fromDb;
        std::function<double (double)> positiveDb, negativeDb;
    };

    void PrintTo (const TransferCase& testCase, std::ostream* out)
    {
        *out << testCase.name;
    }

    class TransferCurve : public Measured, public testing::WithParamInterface<TransferCase>
    {
    };

    // 40 dB of drive clips the tone from -40 dBFS on, at full scale.
    double hardClipped (double inputDb)
    {
        return std::min (inputDb + 40.0, 0.0);
    }
}

TEST_P (TransferCurve, FollowsTheChain)
{
    const auto& testCase = GetParam();
    auto plugin = load (48000.0, wetPath, testCase.settings);
    ASSERT_NE (plugin, nullptr);

    const auto points = measureTransfer (plugin->getInstance(), 48000.0, blockSize);
    ASSERT_EQ (points.size(), 133u);
    EXPECT_EQ (points.front().inputDb, -60.0);
    EXPECT_EQ (points.back().inputDb, 6.0);

    for (const auto& point : points)
    {
        if (point.inputDb < testCase.fromDb)
            continue;

        for (size_t channel = 0; channel < 2; ++channel)
        {
            EXPECT_NEAR (point.positiveDb[channel], testCase.positiveDb (point.inputDb), 0.05)
                << "at " << point.inputDb << " dBFS, channel " << channel;
            EXPECT_NEAR (point.negativeDb[channel], testCase.negativeDb (point.inputDb), 0.05)
                << "at " << point.inputDb << " dBFS, channel " << channel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Settings, TransferCurve,
    testing::Values (
        TransferCase { "UnityAtMixZero", { { ParameterIndex::mix, 0.0f } }, -60.0, //
                       [] (double in) { return in; },
                       [] (double in) { return in; } },
        TransferCase { "HardClipCeilingHalvedBySymmetry", { { ParameterIndex::drive, 40.0f } }, -60.0, [] (double in) { return hardClipped (in) + decibels (0.5); }, [] (double in) { return hardClipped (in) + decibels (0.5); } },
        TransferCase { "HardClipSplitBySymmetry", { { ParameterIndex::drive, 40.0f }, { ParameterIndex::symmetry, 80.0f } }, -60.0, [] (double in) { return hardClipped (in) + decibels (0.8); }, [] (double in) { return hardClipped (in) + decibels (0.2); } },
        // The arctangent far beyond the window: the window's edges, scaled once more.
        TransferCase { "SoftClipWindowOfTheSymmetry", { { ParameterIndex::drive2, 40.0f }, { ParameterIndex::symmetry, 70.0f } }, -10.0, [] (double) { return decibels (0.7 * 0.7); }, [] (double) { return decibels (0.3 * 0.3); } }),
    [] (const auto& param) { return std::string (param.param.name); });

namespace
{
    struct FilterCase
    {
        int mode;
        bool highPass;
        float frequency;
    };

    void PrintTo (const FilterCase& testCase, std::ostream* out)
    {
        *out << "mode " << testCase.mode << (testCase.highPass ? " high-pass " : " low-pass ") << testCase.frequency;
    }

    class FilterCorner : public Measured, public testing::WithParamInterface<FilterCase>
    {
    };

    // Where a channel's gain falls below the level, going down or up from the loudest
    // point, with the frequency interpolated between the two points around it on the log axis.
    double fallsBelow (const std::vector<ResponsePoint>& points, size_t channel, double level, bool downwards)
    {
        const auto loudest = std::max_element (points.begin(), points.end(), [&] (const auto& a, const auto& b) {
            return a.gainDb[channel] < b.gainDb[channel];
        });

        for (auto i = (size_t) (loudest - points.begin()); downwards ? i > 0 : i + 1 < points.size(); downwards ? --i : ++i)
        {
            const auto& inside = points[i];
            const auto& outside = points[downwards ? i - 1 : i + 1];

            if (outside.gainDb[channel] < level)
            {
                const auto share = (inside.gainDb[channel] - level) / (inside.gainDb[channel] - outside.gainDb[channel]);
                return inside.frequency * std::pow (outside.frequency / inside.frequency, share);
            }
        }

        return 0.0;
    }
}

TEST_P (FilterCorner, IsMinusThreeDecibelsAtTheSetting)
{
    const auto& testCase = GetParam();
    const auto other = testCase.highPass ? PlotSetting { ParameterIndex::tonePost, 20000.0f } : PlotSetting { ParameterIndex::tone, 0.0f };
    auto plugin = load (48000.0, wetPath,
                        { { ParameterIndex::filterMode, (float) testCase.mode },
                          { testCase.highPass ? ParameterIndex::tone : ParameterIndex::tonePost, testCase.frequency },
                          other });
    ASSERT_NE (plugin, nullptr);

    const auto points = measureResponse (plugin->getInstance(), 48000.0, blockSize);
    // The pass band is the symmetry's half; a Butterworth corner lies 3.01 dB below it.
    const auto corner = decibels (0.5) - 10.0 * std::log10 (2.0);

    for (size_t channel = 0; channel < 2; ++channel)
        EXPECT_NEAR (fallsBelow (points, channel, corner, testCase.highPass) / testCase.frequency, 1.0, 0.01)
            << "channel " << channel;
}

INSTANTIATE_TEST_SUITE_P (Tones, FilterCorner,
                          testing::Values (FilterCase { 1, true, 100.0f }, FilterCase { 1, true, 1000.0f },
                                           FilterCase { 1, true, 3000.0f }, FilterCase { 1, false, 500.0f },
                                           FilterCase { 1, false, 2000.0f }, FilterCase { 1, false, 8000.0f },
                                           FilterCase { 2, true, 100.0f }, FilterCase { 2, true, 1000.0f },
                                           FilterCase { 2, true, 3000.0f }, FilterCase { 2, false, 500.0f },
                                           FilterCase { 2, false, 2000.0f }, FilterCase { 2, false, 8000.0f }),
                          [] (const auto& param) {
                              return "Mode" + std::to_string (param.param.mode) + (param.param.highPass ? "HighPass" : "LowPass")
                                     + std::to_string ((int) param.param.frequency);
                          });

// Up to just below the Nyquist frequency at every rate, flat where the chain passes the
// input through.
TEST_F (Measured, ResponseAtMixZeroIsFlatFromTwentyHertzToNyquist)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto plugin = load (rate, { { ParameterIndex::mix, 0.0f } });
        ASSERT_NE (plugin, nullptr);

        const auto points = measureResponse (plugin->getInstance(), rate, blockSize);
        ASSERT_FALSE (points.empty());
        EXPECT_DOUBLE_EQ (points.front().frequency, 20.0) << rate;
        EXPECT_GT (points.back().frequency, 0.49 * rate) << rate;
        EXPECT_LT (points.back().frequency, 0.5 * rate) << rate;

        for (const auto& point : points)
            for (size_t channel = 0; channel < 2; ++channel)
                ASSERT_NEAR (point.gainDb[channel], 0.0, 0.01) << point.frequency << " Hz at " << rate << " Hz, channel " << channel;
    }
}

namespace
{
    // Unlike the plug-in, alike in both channels and symmetric at its defaults, this tells
    // the channels and the two halves of a wave apart: the right channel a quarter as loud,
    // its negative half an eighth.
    class LopsidedProcessor : public PlainProcessor
    {
    public:
        LopsidedProcessor()
            : PlainProcessor (BusesProperties()
                                  .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                  .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
        {
        }

        using PlainProcessor::processBlock;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            auto* right = buffer.getWritePointer (1);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                right[i] *= right[i] < 0.0f ? 0.125f : 0.25f;
        }
    };
}

TEST (Measurement, KeepsTheChannelsAndTheHalvesOfTheWaveApart)
{
    LopsidedProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);

    for (const auto& point : measureTransfer (processor, 48000.0, blockSize))
    {
        EXPECT_NEAR (point.positiveDb[0], point.inputDb, 0.01);
        EXPECT_NEAR (point.negativeDb[0], point.inputDb, 0.01);
        EXPECT_NEAR (point.positiveDb[1], point.inputDb + decibels (0.25), 0.01);
        EXPECT_NEAR (point.negativeDb[1], point.inputDb + decibels (0.125), 0.01);
    }

    // The right channel's fundamental is the mean of its two halves' gains.
    for (const auto& point : measureResponse (processor, 48000.0, blockSize))
    {
        EXPECT_NEAR (point.gainDb[0], 0.0, 0.01) << point.frequency << " Hz";
        EXPECT_NEAR (point.gainDb[1], decibels (0.1875), 0.01) << point.frequency << " Hz";
    }
}
