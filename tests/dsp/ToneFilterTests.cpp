#include "ProcessorHarness.h"
#include "ParameterSet.h"
#include "ReferenceChain.h"
#include "TestSignals.h"
#include "ToneFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <variant>
#include <vector>

namespace
{
    constexpr double legacyQ = 8.0 / 63.0;

    // Gain of the whole chain for a sine, in dB, with everything but the tone filters neutral:
    // fully wet, no clipping, and symmetry 50 halving every sample (compensated here).
    double responseDb (int mode, int tone, int tonePost, double frequency, double sampleRate = 44100.0)
    {
        ProcessorHarness harness (1, sampleRate, 1024);
        auto& p = harness.processor;
        floatParameterOf (p, ParameterIndex::mix) = 100.0f;
        intParameterOf (p, ParameterIndex::filterMode) = mode;
        intParameterOf (p, ParameterIndex::tone) = tone;
        intParameterOf (p, ParameterIndex::tonePost) = tonePost;

        const auto length = (int) sampleRate;
        const auto input = TestSignals::sine (1, length, frequency, sampleRate);
        const auto output = harness.processed (input, 1024);
        const auto ratio = TestSignals::rms (output, 0, length / 2, length) / TestSignals::rms (input, 0, length / 2, length);
        return juce::Decibels::gainToDecibels (2.0 * ratio);
    }

    // True when every pole of 1 + a1/z + a2/z^2 lies strictly inside the circle of the given
    // radius: the Jury conditions for the polynomial whose poles are scaled by 1/radius,
    // evaluated in long double, which holds float coefficients and their sums exactly enough.
    bool polesWithin (long double radius, float a1, float a2)
    {
        const auto b1 = a1 / radius;
        const auto b2 = a2 / (radius * radius);
        return std::abs (b2) < 1.0L && 1.0L + b1 + b2 > 0.0L && 1.0L - b1 + b2 > 0.0L;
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
                ToneFilters::designButterworthHighPass (*highPass.state, frequency, rate, order);
                ToneFilters::designButterworthLowPass (*lowPass.state, frequency, rate, order);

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
                    else if (polesWithin (1.0L, expected[3], expected[4]))
                    {
                        // The unstable ones are mended; EverySectionInUseIsStable checks them.
                        EXPECT_EQ (actual, expected);
                    }
                }
            }
        }
    }
}

// Every section any setting runs, with the float coefficients the filter runs it with:
// all three modes, every integer tone and tone post, at the common rates and a sweep of
// odd ones. Each must keep its poles well inside the unit circle, and the designs that
// are stable as the framework makes them must be exactly the framework's.
TEST (ToneFilters, EverySectionInUseIsStable)
{
    // Far below the closest pole of any stable design (about 1e-5 from the circle at
    // 384 kHz), far above rounding.
    constexpr long double radius = 1.0L - 1.0e-6L;

    std::vector<double> rates { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000,
                                176400, 192000, 352800, 384000 };
    for (double rate = 8000.0; rate <= 384000.0; rate += 4999.0)
        rates.push_back (rate);

    struct Section
    {
        float b0, b1, b2, a1, a2;
    };
    const auto fromRaw = [] (const float* c) { return Section { c[0], c[1], c[2], c[3], c[4] }; };
    int failures = 0;

    const auto check = [&] (const char* kind, int mode, double rate, int value, Section ours, Section framework) {
        const auto where = [&] { return testing::Message() << kind << ", mode " << mode << ", " << rate << " Hz, " << value; };
        const auto unchangedBut_a2 = ours.b0 == framework.b0 && ours.b1 == framework.b1 && ours.b2 == framework.b2
                                     && ours.a1 == framework.a1;

        if (!polesWithin (radius, ours.a1, ours.a2))
            ADD_FAILURE() << where() << ": a pole at or beyond " << (double) radius << ", a1 " << ours.a1 << ", a2 " << ours.a2;
        else if (polesWithin (1.0L, framework.a1, framework.a2) ? !(unchangedBut_a2 && ours.a2 == framework.a2)
                                                                : !(unchangedBut_a2 && ours.a2 > framework.a2))
            ADD_FAILURE() << where() << ": not the framework's design, or not only its a2 raised";
        else
            return;

        ASSERT_LT (++failures, 20) << "stopping here";
    };

    using Design = juce::dsp::FilterDesign<float>;

    for (const auto rate : rates)
    {
        juce::dsp::IIR::Coefficients<float> highPass, lowPass;

        for (int value = 1; value <= 20000; ++value)
        {
            const auto frequency = ToneFilters::limitFrequency (value, rate);

            const std::tuple<const char*, juce::IIRCoefficients, juce::IIRCoefficients> legacyPairs[] = {
                { "high-pass", ToneFilters::legacyHighPass (rate, value), juce::IIRCoefficients::makeHighPass (rate, frequency, legacyQ) },
                { "low-pass", ToneFilters::legacyLowPass (rate, value), juce::IIRCoefficients::makeLowPass (rate, frequency, legacyQ) },
            };

            for (const auto& [kind, ours, framework] : legacyPairs)
                check (kind, 0, rate, value, fromRaw (ours.coefficients), fromRaw (framework.coefficients));

            for (int order : { 1, 2 })
            {
                ToneFilters::designButterworthHighPass (highPass, (float) value, rate, order);
                ToneFilters::designButterworthLowPass (lowPass, (float) value, rate, order);
                const auto frameworkHighPass = Design::designIIRHighpassHighOrderButterworthMethod ((float) frequency, rate, order);
                const auto frameworkLowPass = Design::designIIRLowpassHighOrderButterworthMethod ((float) frequency, rate, order);

                // The framework keeps a first-order section as b0, b1, a1; ours is the
                // same in second-order form with b2 = a2 = 0.
                const auto framework = [order] (const auto& cascade) {
                    const auto* c = cascade.getFirst()->getRawCoefficients();
                    return order == 1 ? Section { c[0], c[1], 0.0f, c[2], 0.0f } : Section { c[0], c[1], c[2], c[3], c[4] };
                };

                check ("high-pass", order, rate, value, fromRaw (highPass.getRawCoefficients()), framework (frameworkHighPass));
                check ("low-pass", order, rate, value, fromRaw (lowPass.getRawCoefficients()), framework (frameworkLowPass));
            }
        }
    }
}

TEST (ToneFilters, ButterworthFilteringEqualsTheFrameworkPathSampleForSample)
{
    using Design = juce::dsp::FilterDesign<float>;
    constexpr double rate = 48000.0;
    const juce::dsp::ProcessSpec processing { rate, 256, 2 };

    for (int order : { 1, 2 })
    {
        SCOPED_TRACE (order);
        ButterworthFilter ours;
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>> theirs;
        prepareButterworth (ours, processing);
        theirs.prepare (processing);

        for (int block = 0; block < 8; ++block)
        {
            const auto frequency = 300.0f + 700.0f * (float) block;
            ToneFilters::designButterworthLowPass (*ours.state, frequency, rate, order);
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
    struct Block
    {
        int mode;
        int input;
    };
    struct Prepare
    {
    };
    using Step = std::variant<Block, Prepare>;

    struct Case
    {
        const char* name;
        std::vector<Step> steps, reference;
    };

    const Case cases[] = {
        { "legacy memory survives Butterworth blocks", { Block { 0, 1 }, Block { 1, 2 }, Block { 2, 3 }, Block { 0, 4 } }, { Block { 0, 1 }, Block { 0, 4 } } },
        { "legacy memory survives preparation", { Block { 0, 1 }, Prepare {}, Block { 0, 2 } }, { Block { 0, 1 }, Block { 0, 2 } } },
        { "Butterworth memory survives legacy blocks", { Block { 1, 1 }, Block { 0, 2 }, Block { 1, 3 } }, { Block { 1, 1 }, Block { 1, 3 } } },
        { "an order change restarts from silence", { Block { 1, 1 }, Block { 2, 2 } }, { Block { 2, 2 } } },
        { "also across legacy blocks", { Block { 2, 1 }, Block { 0, 2 }, Block { 1, 3 } }, { Block { 1, 3 } } },
        { "preparation restarts Butterworth", { Block { 2, 1 }, Prepare {}, Block { 2, 2 } }, { Block { 2, 2 } } },
    };

    const auto run = [] (const std::vector<Step>& steps) {
        ProcessorHarness harness (2, 44100.0, 512);
        intParameterOf (harness.processor, ParameterIndex::tone) = 300;
        intParameterOf (harness.processor, ParameterIndex::tonePost) = 3000;
        juce::AudioBuffer<float> last;

        for (const auto& step : steps)
        {
            if (std::holds_alternative<Prepare> (step))
            {
                harness.processor.prepareToPlay (44100.0, 512);
                continue;
            }

            const auto block = std::get<Block> (step);
            intParameterOf (harness.processor, ParameterIndex::filterMode) = block.mode;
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
        floatParameterOf (p, ParameterIndex::mix) = 100.0f;
        intParameterOf (p, ParameterIndex::filterMode) = c.mode;
        intParameterOf (p, ParameterIndex::tone) = 20;
        intParameterOf (p, ParameterIndex::tonePost) = 20000;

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
    floatParameterOf (p, ParameterIndex::mix) = 100.0f;
    intParameterOf (p, ParameterIndex::tone) = 200;

    juce::IIRFilter highPass, lowPass;
    highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (44100.0, 200.0, legacyQ));
    lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (44100.0, 20000.0, legacyQ));

    for (int tone : { 200, 0, 200 })
    {
        intParameterOf (p, ParameterIndex::tone) = tone;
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
            floatParameterOf (*p, ParameterIndex::mix) = 100.0f;
            intParameterOf (*p, ParameterIndex::filterMode) = mode;
        }
        intParameterOf (off.processor, ParameterIndex::tone) = 0;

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
                floatParameterOf (p, ParameterIndex::mix) = 100.0f;
                intParameterOf (p, ParameterIndex::filterMode) = mode;
                intParameterOf (p, ParameterIndex::tone) = tone;
                intParameterOf (p, ParameterIndex::tonePost) = 20000;

                const auto output = harness.processed (TestSignals::noise (2, 8192));

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < 8192; ++i)
                        ASSERT_LT (std::abs (output.getSample (channel, i)), 4.0f) << i;
            }
        }
    }
}

// Every product and every sum of the recursion rounds on its own. A compiler allowed to
// fuse them into multiply-adds (GCC and Clang by default wherever the target has them,
// aarch64 always) gives other bits than the other targets; the build forbids it.
TEST (ToneFilters, RecursionRoundsEveryProductAndSumOnItsOwn)
{
    const float c[5] = { 0.3f, 0.6f, 0.3f, -0.2f, 0.1f };
    LegacyFilter filter;
    filter.setCoefficients (juce::IIRCoefficients (c[0], c[1], c[2], 1.0, c[3], c[4]));

    // Each float operation done in double and rounded back, which for +, - and * gives
    // exactly the float result; nothing here can be fused.
    const auto product = [] (float a, float b) { return (float) ((double) a * (double) b); };
    const auto sum = [] (float a, float b) { return (float) ((double) a + (double) b); };

    const auto input = TestSignals::noise (1, 256, 0.9f);
    float v1 = 0.0f, v2 = 0.0f;
    int samplesFusingWouldChange = 0;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto x = input.getSample (0, i);
        const auto expected = sum (product (c[0], x), v1);
        samplesFusingWouldChange += std::fma (c[0], x, v1) != expected ? 1 : 0;
        v1 = sum (sum (product (c[1], x), -product (c[3], expected)), v2);
        v2 = sum (product (c[2], x), -product (c[4], expected));

        ASSERT_EQ (filter.processSingleSampleRaw (x), expected) << "sample " << i;
    }

    EXPECT_GT (samplesFusingWouldChange, 10);
}

// An overflow inside a filter (here of the largest float, which no second-order section
// with |b1| near 2 can carry) clears the filter's memory at the next sample, which is
// silence: the output before it is the framework filter's, and the output after it is
// exactly that of a filter starting from silence on the rest of the input.
TEST (ToneFilters, AnOverflowClearsTheMemoryAtThatSample)
{
    constexpr double rate = 44100.0;
    constexpr int length = 600, at = 200;
    using Samples = std::vector<float>;
    using Run = std::function<Samples (const Samples&)>;

    const auto legacy = [] (juce::IIRCoefficients coefficients) -> std::pair<Run, Run> {
        return { [=] (const Samples& input) {
                    LegacyFilter filter;
                    filter.setCoefficients (coefficients);
                    Samples output;
                    for (auto x : input)
                        output.push_back (filter.processSample (x));
                    return output;
                },
                 [=] (const Samples& input) {
                     juce::IIRFilter filter;
                     filter.setCoefficients (coefficients);
                     Samples output;
                     for (auto x : input)
                         output.push_back (filter.processSingleSampleRaw (x));
                     return output;
                 } };
    };

    const auto inOneBlock = [] (auto& filter, Samples samples) {
        filter.prepare ({ rate, (juce::uint32) samples.size(), 1 });
        auto* channels = samples.data();
        juce::dsp::AudioBlock<float> block (&channels, 1, samples.size());
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
        return samples;
    };

    const auto butterworth = [&] (void (*design) (juce::dsp::IIR::Coefficients<float>&, float, double, int), float frequency) -> std::pair<Run, Run> {
        ButterworthFilter designed;
        design (*designed.state, frequency, rate, 2);
        const auto coefficients = *designed.state;

        return { [=] (const Samples& input) {
                    ButterworthFilter filter;
                    filter.prepare ({ rate, 1, 1 });
                    *filter.state = coefficients;
                    return inOneBlock (filter, input);
                },
                 [=] (const Samples& input) {
                     juce::dsp::IIR::Filter<float> filter (new juce::dsp::IIR::Coefficients<float> (coefficients));
                     return inOneBlock (filter, input);
                 } };
    };

    const std::pair<const char*, std::pair<Run, Run>> rows[] = {
        { "legacy high-pass", legacy (juce::IIRCoefficients::makeHighPass (rate, 20.0, legacyQ)) },
        { "Butterworth high-pass", butterworth (ToneFilters::designButterworthHighPass, 300.0f) },
        { "Butterworth low-pass", butterworth (ToneFilters::designButterworthLowPass, 20000.0f) },
    };

    const auto noise = TestSignals::noise (1, length);
    Samples input (noise.getReadPointer (0), noise.getReadPointer (0) + length);
    input[at] = std::numeric_limits<float>::max();
    const Samples rest (input.begin() + at + 2, input.end());

    for (const auto& [name, runs] : rows)
    {
        SCOPED_TRACE (name);
        const auto& [ours, framework] = runs;
        const auto output = ours (input);
        const auto unguarded = framework (input);
        const auto fromSilence = ours (rest);

        // The framework's filter shows a spoiled memory at the next sample: NaN, or the
        // silence the legacy filter makes of it.
        ASSERT_TRUE (!std::isfinite (unguarded[at + 1]) || unguarded[at + 1] == 0.0f) << "the case must overflow";

        for (int i = 0; i < at; ++i)
            ASSERT_EQ (output[(size_t) i], unguarded[(size_t) i]) << i;

        EXPECT_TRUE (std::isfinite (output[at]));
        EXPECT_EQ (output[at + 1], 0.0f);

        for (size_t i = 0; i < rest.size(); ++i)
            ASSERT_EQ (output[at + 2 + i], fromSilence[i]) << at + 2 + i;
    }
}
