#include "ProcessorHarness.h"
#include "TestSignals.h"
#include "ToneFilters.h"

#include <gtest/gtest.h>

#include <variant>

namespace
{
constexpr double legacyQ = 8.0 / 63.0;

// Gain of the whole chain for a sine, in dB, with everything but the tone filters neutral:
// fully wet, no clipping, and symmetry 50 halving every sample (compensated here).
double responseDb (int mode, int tone, int tonePost, double frequency, double sampleRate = 44100.0)
{
    ProcessorHarness harness (1, sampleRate, 1024);
    auto& p = harness.processor;
    *p.mixParam = 100.0f;
    *p.filterModeParam = mode;
    *p.toneParam = tone;
    *p.tonePostParam = tonePost;

    const auto length = (int) sampleRate;
    const auto input = TestSignals::sine (1, length, frequency, sampleRate);
    const auto output = harness.processed (input, 1024);
    const auto ratio = TestSignals::rms (output, 0, length / 2, length) / TestSignals::rms (input, 0, length / 2, length);
    return juce::Decibels::gainToDecibels (2.0 * ratio);
}
}

TEST (ToneFilters, LegacyPairIsThreeDecibelsDownFarFromItsSetFrequencies)
{
    EXPECT_NEAR (responseDb (0, 20, 20000, 155.0), -3.0, 0.3);
    EXPECT_NEAR (responseDb (0, 20, 20000, 10000.0), -3.0, 0.3);
    EXPECT_NEAR (responseDb (0, 20, 20000, 1000.0), 0.0, 0.5);
}

TEST (ToneFilters, FirstOrderButterworthSlopesSixDecibelsPerOctave)
{
    constexpr double rate = 96000.0;
    EXPECT_NEAR (responseDb (1, 2000, 20000, 250.0, rate) - responseDb (1, 2000, 20000, 125.0, rate), 6.0, 0.5);
    EXPECT_NEAR (responseDb (1, 0, 500, 4000.0, rate) - responseDb (1, 0, 500, 8000.0, rate), 6.0, 0.5);
    EXPECT_NEAR (responseDb (1, 0, 1000, 1000.0, rate), -3.0, 0.2);
}

TEST (ToneFilters, SecondOrderButterworthSlopesTwelveDecibelsPerOctaveWithoutPeak)
{
    constexpr double rate = 96000.0;
    EXPECT_NEAR (responseDb (2, 2000, 20000, 250.0, rate) - responseDb (2, 2000, 20000, 125.0, rate), 12.0, 0.5);
    EXPECT_NEAR (responseDb (2, 0, 500, 4000.0, rate) - responseDb (2, 0, 500, 8000.0, rate), 12.0, 0.7);
    EXPECT_NEAR (responseDb (2, 0, 1000, 1000.0, rate), -3.0, 0.2);

    for (double frequency : { 200.0, 500.0, 700.0, 900.0 })
        EXPECT_LT (responseDb (2, 0, 1000, frequency, rate), 0.05) << frequency;
}

TEST (ToneFilters, ButterworthDesignsEqualTheFrameworkDesigner)
{
    using Design = juce::dsp::FilterDesign<float>;

    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (float frequency : { 1.0f, 20.0f, 440.0f, 1000.0f, 3900.0f, 10000.0f, 20000.0f })
        {
            if (frequency >= rate * 0.49)
                continue;

            for (int order : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, " << frequency << " Hz, order " << order);

                ButterworthFilter highPass, lowPass;
                ToneFilters::designButterworthHighPass (highPass, frequency, rate, order);
                ToneFilters::designButterworthLowPass (lowPass, frequency, rate, order);

                const std::pair<const ButterworthFilter*, juce::ReferenceCountedArray<juce::dsp::IIR::Coefficients<float>>> pairs[] = {
                    { &highPass, Design::designIIRHighpassHighOrderButterworthMethod (frequency, rate, order) },
                    { &lowPass, Design::designIIRLowpassHighOrderButterworthMethod (frequency, rate, order) },
                };

                for (const auto& [ours, theirs] : pairs)
                {
                    ASSERT_EQ (theirs.size(), 1);
                    const auto& expected = theirs.getFirst()->coefficients;
                    const auto& actual = ours->state->coefficients;
                    ASSERT_EQ (actual.size(), 5);

                    if (order == 1)
                    {
                        // b0, b1, a1 of the first-order section; b2 and a2 are zero.
                        EXPECT_EQ (actual[0], expected[0]);
                        EXPECT_EQ (actual[1], expected[1]);
                        EXPECT_EQ (actual[2], 0.0f);
                        EXPECT_EQ (actual[3], expected[2]);
                        EXPECT_EQ (actual[4], 0.0f);
                    }
                    else
                    {
                        EXPECT_EQ (actual, expected);
                    }
                }
            }
        }
    }
}

TEST (ToneFilters, ButterworthFilteringEqualsTheFrameworkPathSampleForSample)
{
    using Design = juce::dsp::FilterDesign<float>;
    constexpr double rate = 48000.0;
    const juce::dsp::ProcessSpec spec { rate, 256, 2 };

    for (int order : { 1, 2 })
    {
        SCOPED_TRACE (order);
        ButterworthFilter ours, theirs;
        ToneFilters::prepareButterworth (ours, spec);
        theirs.prepare (spec);

        for (int block = 0; block < 8; ++block)
        {
            const auto frequency = 300.0f + 700.0f * (float) block;
            ToneFilters::designButterworthLowPass (ours, frequency, rate, order);
            *theirs.state = *Design::designIIRLowpassHighOrderButterworthMethod (frequency, rate, order).getFirst();

            auto expected = TestSignals::noise (2, 256, 1.0f, (unsigned) block);
            auto actual = expected;
            juce::dsp::AudioBlock<float> expectedBlock (expected), actualBlock (actual);
            theirs.process (juce::dsp::ProcessContextReplacing<float> (expectedBlock));
            ours.process (juce::dsp::ProcessContextReplacing<float> (actualBlock));

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << block << ", " << i;
        }
    }
}

// Each row runs two processors over numbered noise blocks and compares their last
// block bit for bit: the rule holds exactly when the outputs agree.
TEST (ToneFilters, MemoryRules)
{
    struct Block { int mode; int input; };
    struct Prepare {};
    using Step = std::variant<Block, Prepare>;

    struct Case
    {
        const char* name;
        std::vector<Step> steps, reference;
    };

    const Case cases[] = {
        { "legacy memory survives Butterworth blocks", { Block { 0, 1 }, Block { 1, 2 }, Block { 2, 3 }, Block { 0, 4 } }, { Block { 0, 1 }, Block { 0, 4 } } },
        { "legacy memory survives preparation",        { Block { 0, 1 }, Prepare {}, Block { 0, 2 } },                      { Block { 0, 1 }, Block { 0, 2 } } },
        { "Butterworth memory survives legacy blocks", { Block { 1, 1 }, Block { 0, 2 }, Block { 1, 3 } },                  { Block { 1, 1 }, Block { 1, 3 } } },
        { "an order change restarts from silence",     { Block { 1, 1 }, Block { 2, 2 } },                                  { Block { 2, 2 } } },
        { "also across legacy blocks",                 { Block { 2, 1 }, Block { 0, 2 }, Block { 1, 3 } },                  { Block { 1, 3 } } },
        { "preparation restarts Butterworth",          { Block { 2, 1 }, Prepare {}, Block { 2, 2 } },                      { Block { 2, 2 } } },
    };

    const auto run = [] (const std::vector<Step>& steps)
    {
        ProcessorHarness harness (2, 44100.0, 512);
        *harness.processor.toneParam = 300;
        *harness.processor.tonePostParam = 3000;
        juce::AudioBuffer<float> last;

        for (const auto& step : steps)
        {
            if (std::holds_alternative<Prepare> (step))
            {
                harness.processor.prepareToPlay (44100.0, 512);
                continue;
            }

            const auto block = std::get<Block> (step);
            *harness.processor.filterModeParam = block.mode;
            last = harness.processed (TestSignals::noise (2, 512, 1.0f, (unsigned) block.input));
        }

        return last;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto actual = run (c.steps);
        const auto expected = run (c.reference);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i)) << i;
    }
}

// Once the input stops, the filters' memory is flushed to zero as it falls below 1e-8 on
// every processor, as the framework does on x86, so a tail ends in exact silence. Each
// mode is checked where its high-pass at 20 Hz, left to decay, would still be far above
// the smallest normal float (and so above what flushing denormals would clear).
TEST (ToneFilters, TailsEndInExactSilence)
{
    struct Case
    {
        int mode;
        int silentFrom; // samples after the input stops
    };

    // The slowest poles fall below 1e-8 after about 50000, 6500 and 9100 samples, and
    // below 1.2e-38 after about 237000, 30600 and 43300.
    const Case cases[] { { 0, 96000 }, { 1, 20000 }, { 2, 24000 } };
    constexpr int checkedLength = 4096;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode);
        ProcessorHarness harness (1, 44100.0, 512);
        auto& p = harness.processor;
        *p.mixParam = 100.0f;
        *p.filterModeParam = c.mode;
        *p.toneParam = 20;
        *p.tonePostParam = 20000;

        harness.processed (TestSignals::noise (1, 4096, 1.0f, 3));
        const auto tail = harness.processed (TestSignals::constant (1, c.silentFrom + checkedLength, 0.0f));

        ASSERT_NE (tail.getSample (0, 0), 0.0f) << "no tail to decay";
        for (int i = c.silentFrom; i < c.silentFrom + checkedLength; ++i)
            ASSERT_EQ (tail.getSample (0, i), 0.0f) << "sample " << i << " after the input stopped";
    }
}

// Tone 0 switches the legacy high-pass off without touching its memory, so a positive
// tone resumes where it stopped.
TEST (ToneFilters, LegacyHighPassPausesAtToneZero)
{
    ProcessorHarness harness (1);
    auto& p = harness.processor;
    *p.mixParam = 100.0f;
    *p.toneParam = 200;

    juce::IIRFilter highPass, lowPass;
    highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (44100.0, 200.0, legacyQ));
    lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (44100.0, 20000.0, legacyQ));

    for (int tone : { 200, 0, 200 })
    {
        *p.toneParam = tone;
        const auto input = TestSignals::noise (1, 512, 1.0f, (unsigned) tone + 7);
        const auto output = harness.processed (input);

        for (int i = 0; i < 512; ++i)
        {
            auto x = input.getSample (0, i);
            if (tone > 0)
                x = highPass.processSingleSampleRaw (x);
            const auto expected = lowPass.processSingleSampleRaw (0.5f * x);
            ASSERT_NEAR (output.getSample (0, i), expected, 1.0e-6f) << "tone " << tone << ", sample " << i;
        }
    }
}

TEST (ToneFilters, ToneZeroPassesConstantInputInEveryMode)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        ProcessorHarness on, off;
        for (auto* p : { &on.processor, &off.processor })
        {
            *p->mixParam = 100.0f;
            *p->filterModeParam = mode;
        }
        *off.processor.toneParam = 0;

        auto withHighPass = TestSignals::constant (2, 16384, 0.5f);
        auto withoutHighPass = withHighPass;
        on.process (withHighPass);
        off.process (withoutHighPass);

        EXPECT_NEAR (withHighPass.getSample (0, 16383), 0.0f, 1.0e-3f) << mode;
        EXPECT_NEAR (withoutHighPass.getSample (0, 16383), 0.25f, 1.0e-4f) << mode;
    }
}

// The frequency parameters reach 20 kHz at any rate; near or beyond half the rate the
// designs must still give finite, bounded output.
TEST (ToneFilters, StayFiniteAndBoundedAtLowSampleRates)
{
    for (double rate : { 8000.0, 22050.0, 32000.0, 44100.0 })
    {
        for (int mode = 0; mode < 3; ++mode)
        {
            for (int tone : { 20, 4000, 20000 })
            {
                SCOPED_TRACE (testing::Message() << rate << " Hz, mode " << mode << ", tone " << tone);
                ProcessorHarness harness (2, rate, 512);
                auto& p = harness.processor;
                *p.mixParam = 100.0f;
                *p.filterModeParam = mode;
                *p.toneParam = tone;
                *p.tonePostParam = 20000;

                const auto output = harness.processed (TestSignals::noise (2, 8192));

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 8192; ++i)
                        ASSERT_LT (std::abs (output.getSample (channel, i)), 4.0f) << i;
            }
        }
    }
}
