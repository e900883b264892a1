#include "AliasMeasurement.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

namespace
{

    struct Rendered
    {
        juce::AudioBuffer<float> output;
        int bin;
        int warmUpFrames;
    };

    // A sine through the processor at mix 100 % and both drives at 12 dB, long enough to
    // settle, then one measured period.
    Rendered renderSine (Quality quality, double sampleRate, double frequency, float peak, int filterMode)
    {
        ProcessorHarness harness (2, sampleRate, 512);
        auto& processor = harness.processor;
        *processor.mixParam = 100.0f;
        *processor.driveParam = 12.0f;
        *processor.drive2Param = 12.0f;
        *processor.filterModeParam = filterMode;
        processor.setQuality (quality);

        // A second settles even the legacy high-pass's slow pole, near 2.5 Hz.
        const auto warmUp = (int) sampleRate;
        const auto bin = AliasMeasurement::binNear (frequency, sampleRate);
        auto buffer = AliasMeasurement::sineOnBin (bin, peak, 2, warmUp + AliasMeasurement::numFrames);
        harness.process (buffer);
        return { std::move (buffer), bin, warmUp };
    }

    AliasMeasurement::Result aliasesOf (const Rendered& rendered)
    {
        return AliasMeasurement::measure (rendered.output.getReadPointer (0) + rendered.warmUpFrames, rendered.bin);
    }

    double peakOf (const Rendered& rendered)
    {
        return rendered.output.getMagnitude (0, rendered.warmUpFrames, AliasMeasurement::numFrames);
    }

    constexpr double rates[] { 44100.0, 48000.0, 96000.0 };
    constexpr double frequencies[] { 5000.0, 10000.0 };
}

TEST (HighQuality, AliasesStayFarBelowTheFundamental)
{
    for (auto rate : rates)
        for (auto frequency : frequencies)
            for (int mode = 0; mode < 3; ++mode)
            {
                const auto high = aliasesOf (renderSine (Quality::high, rate, frequency, 0.5f, mode));
                EXPECT_LE (high.worstAliasDb, -80.0) << rate << " Hz, " << frequency << " Hz, mode " << mode;
                EXPECT_LE (high.aliasSumDb, -70.0) << rate << " Hz, " << frequency << " Hz, mode " << mode;
            }
}

TEST (HighQuality, LowLevelResponseFollowsLegacyAndThePeakStaysUnderIt)
{
    for (auto rate : rates)
        for (int mode = 0; mode < 3; ++mode)
        {
            const auto top = rate > 90000.0 ? 20000.0 : 18000.0;

            for (auto frequency : { 20.0, 100.0, 1000.0, 5000.0, 10000.0, 15000.0, top })
            {
                const auto high = aliasesOf (renderSine (Quality::high, rate, frequency, 0.001f, mode));
                const auto legacy = aliasesOf (renderSine (Quality::legacy, rate, frequency, 0.001f, mode));
                EXPECT_NEAR (high.fundamentalDb, legacy.fundamentalDb, 0.1) << rate << " Hz, " << frequency << " Hz, mode " << mode;
            }

            for (auto frequency : frequencies)
            {
                const auto high = peakOf (renderSine (Quality::high, rate, frequency, 0.5f, mode));
                const auto legacy = peakOf (renderSine (Quality::legacy, rate, frequency, 0.5f, mode));
                // Lower is no fault: the legacy peak rides on its aliases, up to 9 dB below the
                // fundamental; the filters' overshoot is what must stay small.
                EXPECT_LE (juce::Decibels::gainToDecibels (high), juce::Decibels::gainToDecibels (legacy) + 0.5)
                    << rate << " Hz, " << frequency << " Hz, mode " << mode;
            }
        }
}
