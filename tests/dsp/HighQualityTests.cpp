#include "AliasSpectrum.h"
#include "ParameterSet.h"
#include "ProcessorHarness.h"
#include "TestSignals.h"
#include "VectorDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        floatParameterOf (processor, ParameterIndex::mix) = 100.0f;
        floatParameterOf (processor, ParameterIndex::drive) = 12.0f;
        floatParameterOf (processor, ParameterIndex::drive2) = 12.0f;
        intParameterOf (processor, ParameterIndex::filterMode) = filterMode;
        processor.setQuality (quality);

        // A second settles even the legacy high-pass's slow pole, near 2.5 Hz.
        const auto warmUp = (int) sampleRate;
        const auto bin = AliasSpectrum::binNear (frequency, sampleRate);
        auto buffer = AliasSpectrum::sineOnBin (bin, peak, 2, warmUp + AliasSpectrum::numFrames);
        harness.process (buffer);
        return { std::move (buffer), bin, warmUp };
    }

    AliasSpectrum::Result aliasesOf (const Rendered& rendered)
    {
        return AliasSpectrum::measure (rendered.output.getReadPointer (0) + rendered.warmUpFrames, rendered.bin);
    }

    double peakOf (const Rendered& rendered)
    {
        return rendered.output.getMagnitude (0, rendered.warmUpFrames, AliasSpectrum::numFrames);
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

namespace
{
    juce::AudioBuffer<float> click (int numSamples, int at)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        buffer.clear();
        buffer.setSample (0, at, 0.5f);
        buffer.setSample (1, at, 0.5f);
        return buffer;
    }

    int loudestFrame (const juce::AudioBuffer<float>& buffer)
    {
        const auto* samples = buffer.getReadPointer (0);
        return (int) (std::max_element (samples, samples + buffer.getNumSamples(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); })
                      - samples);
    }
}

// The reported latency is the delay of every part of the output, the dry part included:
// a click comes out exactly that late at any mix, and on time in legacy.
TEST (HighQuality, ReportedLatencyIsTheDelayOfWetAndDry)
{
    for (auto quality : { Quality::legacy, Quality::high })
        for (auto mix : { 0.0f, 50.0f, 100.0f })
        {
            ProcessorHarness harness (2, 48000.0, 256);
            floatParameterOf (harness.processor, ParameterIndex::mix) = mix;
            harness.processor.setQuality (quality);
            // Past the fade in, so that only the chain asked for runs.
            auto silence = click (4096, 0);
            silence.clear();
            harness.process (silence, 256);

            const auto output = harness.processed (click (2048, 1000), 256);
            const auto expected = quality == Quality::high ? 54 : 0;
            EXPECT_EQ (harness.processor.getLatencySamples(), expected);
            // The legacy tone filters peak one sample late at full mix; their response is the same in both.
            const auto filterDelay = mix == 100.0f ? 1 : 0;
            EXPECT_EQ (loudestFrame (output), 1000 + expected + filterDelay) << "mix " << mix;
        }
}

// A switch while a loud tone plays fades from one chain to the other: no step between
// neighbouring samples larger than the tone's own, in either direction, at any block size.
TEST (HighQuality, SwitchingWhilePlayingFadesWithoutAClick)
{
    for (auto blockSize : { 64, 512, 3000 })
        for (auto to : { Quality::high, Quality::legacy })
        {
            ProcessorHarness harness (2, 48000.0, 512);
            floatParameterOf (harness.processor, ParameterIndex::drive) = 12.0f;
            harness.processor.setQuality (to == Quality::high ? Quality::legacy : Quality::high);

            const auto bin = AliasSpectrum::binNear (200.0, 48000.0);
            auto tone = AliasSpectrum::sineOnBin (bin, 0.5f, 2, 3 * 48000);
            juce::AudioBuffer<float> before (tone.getArrayOfWritePointers(), 2, 0, 48000);
            juce::AudioBuffer<float> after (tone.getArrayOfWritePointers(), 2, 48000, 2 * 48000);

            harness.process (before, blockSize);
            harness.processor.setQuality (to);
            harness.process (after, blockSize);

            const auto largestStepIn = [&tone] (int first, int end) {
                double largest = 0.0;

                for (int i = first; i < end; ++i)
                    largest = std::max (largest, (double) std::abs (tone.getSample (0, i) - tone.getSample (0, i - 1)));

                return largest;
            };

            // The second half of the first second has settled; the switch comes right after it.
            const auto largestStepBefore = largestStepIn (24000, 48000);
            const auto largestStep = largestStepIn (48000, tone.getNumSamples());
            EXPECT_LE (largestStep, 1.5 * largestStepBefore) << "block " << blockSize;
        }
}

// The chain's wide-vector copies, the baseline and the AVX2 one, give the same bits: a
// project sounds the same on every processor.
TEST (HighQuality, EveryVectorCopyGivesTheSameBits)
{
    // Each copy of the curve's kernel: with the arctangent, its sides scaled apart or
    // alike, and the hard clip alone.
    struct Curve
    {
        float drive, drive2, symmetry;
    };

    for (const auto curve : { Curve { 20.0f, 9.0f, 30.0f }, Curve { 12.0f, 12.0f, 50.0f }, Curve { 24.0f, 0.0f, 40.0f } })
    {
        const auto render = [curve] (bool baselineOnly) {
            VectorDispatch::baselineOnly = baselineOnly;
            ProcessorHarness harness (2, 44100.0, 300);
            floatParameterOf (harness.processor, ParameterIndex::drive) = curve.drive;
            floatParameterOf (harness.processor, ParameterIndex::drive2) = curve.drive2;
            floatParameterOf (harness.processor, ParameterIndex::symmetry) = curve.symmetry;
            harness.processor.setQuality (Quality::high);
            auto output = harness.processed (TestSignals::noise (2, 20000, 0.9f), 300);
            VectorDispatch::baselineOnly = false;
            return output;
        };

        const auto dispatched = render (false), baseline = render (true);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < dispatched.getNumSamples(); ++i)
                ASSERT_EQ (dispatched.getSample (channel, i), baseline.getSample (channel, i))
                    << "drive " << curve.drive << ", drive 2 " << curve.drive2 << ", frame " << i;
    }
}
