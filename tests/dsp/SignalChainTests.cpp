/*
 * Drives the whole processor through ProcessorHarness with noise, sines and constants, and checks
 * the output against closed-form values, against separately built juce::IIRFilter pairs, or
 * against a second processor given a reference input. Each case builds its own harness, sets the
 * parameters and then processes, so no filter memory passes from one case to the next. The later
 * tests feed NaN, infinite and huge samples and compare with a run in which those samples are 0,
 * which shows both that the damage stays local and that the filters recover. Where two runs must
 * agree exactly the comparison is by equality or by bits; elsewhere a small tolerance covers float
 * rounding or filter tails.
 */
#include "ProcessorHarness.h"
#include "ParameterSet.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
    using Settings = std::function<void (KrellformAudioProcessor&)>;

    // The legacy pair's Q, 8/63, written out independently of the code under test.
    constexpr double legacyQ = 8.0 / 63.0;

    // Builds the expected tone filtering from JUCE's own filters: a copy of the input goes through
    // the high-pass at tone and then the low-pass at tonePost, both with legacyQ. Frequencies and
    // rate are in Hz, and the input itself is left as it was.
    juce::AudioBuffer<float> legacyFiltered (const juce::AudioBuffer<float>& input, double sampleRate, double tone, double tonePost)
    {
        juce::AudioBuffer<float> output (input);

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
        {
            // Declared inside the channel loop so that each channel starts with cleared filter
            // memory; one shared pair would carry the end of the left channel into the start of
            // the right.
            juce::IIRFilter highPass, lowPass;
            highPass.setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, tone, legacyQ));
            lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, tonePost, legacyQ));

            // Working in place is fine here because each sample is read once, before its own
            // result overwrites it; the filters keep their history themselves.
            for (int i = 0; i < output.getNumSamples(); ++i)
                output.setSample (channel, i, lowPass.processSingleSampleRaw (highPass.processSingleSampleRaw (output.getSample (channel, i))));
        }

        return output;
    }

    // Takes the expected value as a function of channel and sample, so a caller can give a formula
    // without filling a buffer. ASSERT_NEAR stops at the first mismatch but returns only from this
    // helper, so a caller looping over cases goes on to the next one.
    void expectNear (const juce::AudioBuffer<float>& actual, const std::function<float (int, int)>& expected, float tolerance)
    {
        for (int channel = 0; channel < actual.getNumChannels(); ++channel)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                ASSERT_NEAR (actual.getSample (channel, i), expected (channel, i), tolerance) << "channel " << channel << " sample " << i;
    }
}

// The two factors follow from the mix formula dry + (wet - dry) * mix: with a mix of one half and
// a wet path that symmetry 50 has halved, x + (0.5 f - x) * 0.5 = 0.5 x + 0.25 f, where f is the
// tone-filtered input. A changed parameter default breaks this test.
TEST (SignalChain, DefaultsGiveHalfDryPlusAQuarterOfTheToneFilteredInput)
{
    ProcessorHarness harness;
    const auto input = TestSignals::noise (2, 4096, 0.9f);
    // Rate and cutoffs are spelled out here, not read from the processor, so they have to match
    // the harness's default rate and the default tone settings.
    const auto filtered = legacyFiltered (input, 44100.0, 20.0, 20000.0);
    const auto output = harness.processed (input);

    expectNear (
        output, [&] (int c, int i) { return 0.5f * input.getSample (c, i) + 0.25f * filtered.getSample (c, i); }, 1.0e-6f);
}

// Covers settings where the wet path is either mixed out or silent, so that each output sample
// depends on the dry sample at the same place and no filter model is needed.
TEST (SignalChain, ClosedFormCases)
{
    struct Case
    {
        const char* name;
        Settings settings;
        std::function<float (float)> expected; // of the dry sample
    };

    // Decibels to a linear factor, dB / 20 as the exponent: 6 dB gives about 1.995 and -6 dB about
    // 0.501.
    const auto gain = [] (float dB) { return std::pow (10.0f, dB * 0.05f); };

    // The first case turns on both drives and a filter mode to show that none of it leaks through
    // at mix 0. The -50 dB cases expect true zero, not the factor 10^(-2.5), about 0.00316, which
    // would miss the 1e-6 tolerance by far. In the second, a dry sample of 1 gives (1 + (0 - 1) *
    // 0.75) * 0.501, about 0.125.
    const Case cases[] = {
        { "mix 0 leaves the input times the output gain",
          [] (auto& p) { floatParameterOf (p, ParameterIndex::mix) = 0.0f; floatParameterOf (p, ParameterIndex::gainOut) = 6.0f; floatParameterOf (p, ParameterIndex::drive) = 30.0f; floatParameterOf (p, ParameterIndex::drive2) = 30.0f; intParameterOf (p, ParameterIndex::filterMode) = 2; },
          [=] (float x) { return x * gain (6.0f); } },
        { "gain in at -50 dB clears the wet path",
          [] (auto& p) { floatParameterOf (p, ParameterIndex::gainIn) = -50.0f; floatParameterOf (p, ParameterIndex::mix) = 75.0f; floatParameterOf (p, ParameterIndex::gainOut) = -6.0f; },
          [=] (float x) { return (x + (0.0f - x) * 0.75f) * gain (-6.0f); } },
        { "gain out at -50 dB is silence",
          [] (auto& p) { floatParameterOf (p, ParameterIndex::gainOut) = -50.0f; floatParameterOf (p, ParameterIndex::drive) = 12.0f; },
          [] (float) { return 0.0f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness harness;
        c.settings (harness.processor);
        const auto input = TestSignals::noise (2, 2048, 1.5f);
        const auto output = harness.processed (input);
        expectNear (
            output, [&] (int ch, int i) { return c.expected (input.getSample (ch, i)); }, 1.0e-6f);
    }
}

// A constant input reaches a steady state where the tone filters pass it unchanged (tone 0
// switches the high-pass off, the low-pass passes DC), so the settled output shows the
// waveshaping stages in closed form.
TEST (SignalChain, SettledWaveshapingOfConstantInput)
{
    // The drives are in dB and symmetry in percent; input is the constant fed in, and expected the
    // value the output has settled to.
    struct Case
    {
        const char* name;
        float drive, drive2, symmetry, input, expected;
    };

    // The arctangent cases can be worked by hand. At 6 dB, 0.2 becomes 0.399 and its arctangent is
    // 0.37969, inside the clamp. At 20 dB, 0.8 becomes 8 with an arctangent of about 1.446, which
    // symmetry 50 clamps to 0.5 and then halves to 0.25. The pair 0.0 and 0.01 for drive pins down
    // that the hard clip is switched by drive being above 0 dB, not by the level of the signal.
    const Case cases[] = {
        { "drive exactly 0 dB passes samples beyond full scale", 0.0f, 0.0f, 100.0f, 2.0f, 2.0f },
        { "any drive above 0 dB clips them to full scale", 0.01f, 0.0f, 100.0f, 2.0f, 1.0f },
        { "clipping is symmetric", 0.01f, 0.0f, 0.0f, -2.0f, -1.0f },
        { "drive 2 at 0 dB: no arctangent, symmetry still halves", 0.0f, 0.0f, 50.0f, 0.8f, 0.4f },
        { "drive 2 with symmetry 50 clamps to +0.5 then halves", 0.0f, 20.0f, 50.0f, 0.8f, 0.25f },
        { "and to -0.5 on the negative side", 0.0f, 20.0f, 50.0f, -0.8f, -0.25f },
        { "arctangent below the clamp is kept", 0.0f, 6.0f, 100.0f, 0.2f, 0.37969f },
        { "symmetry 100 removes negative half-waves", 0.0f, 0.0f, 100.0f, -0.5f, 0.0f },
        { "symmetry 0 removes positive half-waves", 0.0f, 0.0f, 0.0f, 0.5f, 0.0f },
        { "symmetry 100 clamps the arctangent to [0, 1]", 0.0f, 20.0f, 100.0f, 0.5f, 1.0f },
        { "symmetry 0 clamps the arctangent to [-1, 0]", 0.0f, 20.0f, 0.0f, -0.5f, -1.0f },
    };

    // The same table serves every filter mode, because the expected values contain no filter term
    // once the output has settled.
    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ": " << c.name);
            ProcessorHarness harness;
            auto& p = harness.processor;
            // Fully wet, so the dry constant does not blend into the value under test.
            floatParameterOf (p, ParameterIndex::mix) = 100.0f;
            intParameterOf (p, ParameterIndex::tone) = 0;
            intParameterOf (p, ParameterIndex::filterMode) = mode;
            floatParameterOf (p, ParameterIndex::drive) = c.drive;
            floatParameterOf (p, ParameterIndex::drive2) = c.drive2;
            floatParameterOf (p, ParameterIndex::symmetry) = c.symmetry;

            // Long enough for the filters' start-up transient to die away; only the last sample,
            // 8191, is compared. A slower filter would need a longer buffer.
            auto buffer = TestSignals::constant (2, 8192, c.input);
            harness.process (buffer);

            for (int channel = 0; channel < 2; ++channel)
                EXPECT_NEAR (buffer.getSample (channel, 8191), c.expected, 1.0e-4f);
        }
    }
}

// Equality is exact, so mono may not take a path that rounds differently from stereo. All three
// settings are applied to both processors, since any difference between them would show up as a
// false mismatch.
TEST (SignalChain, MonoProcessesItsOnlyChannelLikeTheFirstOfStereo)
{
    ProcessorHarness mono (1), stereo (2);

    for (auto* p : { &mono.processor, &stereo.processor })
    {
        floatParameterOf (*p, ParameterIndex::drive) = 10.0f;
        floatParameterOf (*p, ParameterIndex::drive2) = 5.0f;
        floatParameterOf (*p, ParameterIndex::symmetry) = 30.0f;
    }

    const auto input = TestSignals::noise (2, 2048);
    const auto stereoOutput = stereo.processed (input);
    // The mono input is a copy of the stereo input's channel 0, because separately generated noise
    // need not be the same signal.
    juce::AudioBuffer<float> monoBuffer (1, input.getNumSamples());
    monoBuffer.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    mono.process (monoBuffer);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (monoBuffer.getSample (0, i), stereoOutput.getSample (0, i)) << i;
}

// Compares a processor that has seen an empty block with a fresh one. Exact equality over the
// following block shows that the empty one left the filter memories and any other running state
// alone.
TEST (SignalChain, ZeroSampleBlockChangesNothing)
{
    ProcessorHarness harness;
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    // Called directly on the processor, so that precisely one block of zero samples reaches it.
    harness.processor.processBlock (empty, midi);

    // The next block behaves as if the empty one never happened.
    ProcessorHarness reference;
    const auto input = TestSignals::noise (2, 512);
    const auto expected = reference.processed (input);
    const auto output = harness.processed (input);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (output.getSample (channel, i), expected.getSample (channel, i));
}

// Both processors are handed the same single block of 4096 samples, but one was prepared for only
// 64. It has to cope with 64 times its prepared size and still match sample for sample, so filter
// state must run on without a break wherever it divides the block.
TEST (SignalChain, BlocksLongerThanPreparedGiveTheSameOutputAsPreparedBlocks)
{
    for (int mode = 0; mode < 3; ++mode)
    {
        SCOPED_TRACE (mode);
        ProcessorHarness small (2, 48000.0, 64), large (2, 48000.0, 4096);

        for (auto* p : { &small.processor, &large.processor })
        {
            // Drives and high-pass are on so that the nonlinear stages and the filters' memories
            // all take part; a lost or repeated sample would then change what follows.
            intParameterOf (*p, ParameterIndex::filterMode) = mode;
            floatParameterOf (*p, ParameterIndex::drive) = 6.0f;
            floatParameterOf (*p, ParameterIndex::drive2) = 6.0f;
            intParameterOf (*p, ParameterIndex::tone) = 200;
        }

        const auto input = TestSignals::noise (2, 4096);
        const auto inPieces = small.processed (input, 4096);
        const auto whole = large.processed (input, 4096);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (inPieces.getSample (channel, i), whole.getSample (channel, i)) << i;
    }
}

// One bad sample from upstream must not silence or poison the plug-in for good.
TEST (SignalChain, RecoversFromANonFiniteInputSample)
{
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity() };

    // Every mode is tried with every bad value, as the modes use different filters and each keeps
    // memory that a NaN could stay in.
    for (int mode = 0; mode < 3; ++mode)
    {
        for (auto bad : badValues)
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ", input " << bad);
            ProcessorHarness harness;
            intParameterOf (harness.processor, ParameterIndex::filterMode) = mode;
            // Fully wet, so a healthy dry signal cannot hide a wet path that has gone silent.
            floatParameterOf (harness.processor, ParameterIndex::mix) = 100.0f;

            auto poisoned = TestSignals::noise (2, 512);
            // Two different positions: in the left channel the bad sample has the rest of the
            // block after it, while in the right it is the very last one, whose effect on the
            // filter memory would show up only in the next block.
            poisoned.setSample (0, 100, bad);
            poisoned.setSample (1, 511, bad);
            harness.process (poisoned);

            const auto clean = TestSignals::sine (2, 512, 440.0, 44100.0);
            const auto output = harness.processed (clean);

            for (int channel = 0; channel < 2; ++channel)
            {
                EXPECT_TRUE (std::isfinite (output.getSample (channel, 0)));
                // The level is taken over the second half, about two and a half periods of the 440
                // Hz sine, which leaves the first 256 samples for settling. It guards against
                // output that is finite merely because it is stuck at zero.
                EXPECT_GT (TestSignals::rms (output, channel, 256, 512), 0.01);
                // One check covers the whole block: a single NaN or infinity in the sum of squares
                // makes the result non-finite.
                ASSERT_TRUE (std::isfinite (TestSignals::rms (output, channel, 0, 512)));
            }
        }
    }
}

namespace
{
    // Stricter than ==, which treats 0 and -0 as equal and a NaN as different from itself. Copying
    // with memcpy reads the bits without breaking the aliasing rules.
    bool sameBits (float a, float b)
    {
        std::uint32_t x, y;
        std::memcpy (&x, &a, sizeof x);
        std::memcpy (&y, &b, sizeof y);
        return x == y;
    }

    // Runs one processor over the blocks of a signal, as a host with that block size does.
    juce::AudioBuffer<float> processedInBlocks (const juce::AudioBuffer<float>& input, int preparedSize, int blockSize,
                                                const Settings& settings)
    {
        // The settings go in before the first block and stay for the whole run. blockSize may
        // exceed preparedSize, which makes the processor handle blocks longer than it was prepared
        // for.
        ProcessorHarness harness (input.getNumChannels(), 44100.0, preparedSize);
        settings (harness.processor);
        return harness.processed (input, blockSize);
    }

    // Gives every stage a value at which it alters the signal, and a mix of 70 so that both dry
    // and wet reach the output; a bad sample mishandled in either path then shows. Integer
    // parameters are passed as floats too, since the list holds one value type.
    void setEverythingOn (KrellformAudioProcessor& p, int mode)
    {
        setParameters (p, { { ParameterIndex::filterMode, (float) mode },
                            { ParameterIndex::mix, 70.0f },
                            { ParameterIndex::gainIn, 6.0f },
                            { ParameterIndex::drive, 6.0f },
                            { ParameterIndex::drive2, 12.0f },
                            { ParameterIndex::symmetry, 40.0f },
                            { ParameterIndex::tone, 300.0f },
                            { ParameterIndex::tonePost, 3000.0f } });
    }
}

// A NaN or infinite input sample is silence on the dry and on the wet path: the whole
// output, that block and every later one, is bit for bit the output for the same input
// with those samples set to 0.
TEST (SignalChain, NonFiniteInputSamplesAreSilence)
{
    constexpr int preparedSize = 256;
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                                infinity, -infinity };

    struct Placement
    {
        const char* name;
        int channel; // -1 for every channel
        int start;   // in the bad block; negative counts from its end
        int length;
    };

    // The last entry's length is only an upper bound, cut to the end of the middle block where the
    // samples are written. Together with the burst up to the end, it checks the memory handed on
    // to the third block.
    const Placement placements[] = {
        { "first sample", -1, 0, 1 },
        { "a middle sample", -1, 100, 1 },
        { "last sample", -1, -1, 1 },
        { "a burst at the start", -1, 0, 9 },
        { "a burst across the middle", 0, 120, 40 },
        { "a burst up to the end", 1, -9, 9 },
        { "the whole block", -1, 0, 1 << 20 },
    };

    // Blocks of 1000 exceed the prepared 256, so bad samples also meet the places where the
    // processor divides a long block.
    for (int mode = 0; mode < 3; ++mode)
        for (int numChannels : { 1, 2 })
            for (int blockSize : { preparedSize, 1000 })
                for (const auto& placement : placements)
                    for (auto bad : badValues)
                    {
                        // Mono has no channel 1, so the burst placed there is skipped.
                        if (placement.channel >= numChannels)
                            continue;

                        SCOPED_TRACE (testing::Message() << "mode " << mode << ", " << numChannels << " channels, blocks of " << blockSize
                                                         << ", " << bad << " at " << placement.name);

                        // Three blocks; the middle one holds the bad samples.
                        const auto zeroed = TestSignals::noise (numChannels, 3 * blockSize, 1.5f);
                        auto poisoned = zeroed;
                        auto reference = zeroed;

                        for (int channel = 0; channel < numChannels; ++channel)
                        {
                            if (placement.channel >= 0 && channel != placement.channel)
                                continue;

                            // The middle block begins at blockSize, and a negative start counts
                            // back from its end. With blocks of 256 and start -9, first is 256 +
                            // 256 - 9 = 503, and the burst fills 503 to 511.
                            const auto first = blockSize + (placement.start >= 0 ? placement.start : blockSize + placement.start);
                            for (int i = first; i < juce::jmin (first + placement.length, 2 * blockSize); ++i)
                            {
                                poisoned.setSample (channel, i, bad);
                                reference.setSample (channel, i, 0.0f);
                            }
                        }

                        const auto settings = [mode] (auto& p) { setEverythingOn (p, mode); };
                        const auto output = processedInBlocks (poisoned, preparedSize, blockSize, settings);
                        const auto expected = processedInBlocks (reference, preparedSize, blockSize, settings);

                        // All three blocks are compared: the first shows that nothing changes
                        // ahead of the bad samples, the last that nothing lingers in the filters.
                        for (int channel = 0; channel < numChannels; ++channel)
                            for (int i = 0; i < output.getNumSamples(); ++i)
                                ASSERT_TRUE (sameBits (output.getSample (channel, i), expected.getSample (channel, i)))
                                    << "channel " << channel << ", sample " << i << ": " << output.getSample (channel, i)
                                    << " instead of " << expected.getSample (channel, i);
                    }
}

// Finite input beyond what the gains, the filters or the mix can carry in float: every
// output sample stays finite (an overflow is cleared where it arises, not at the end of
// the block), nothing before the huge samples changes, and once what the filters kept
// of them has died away the output is that of the same input with them set to 0.
TEST (SignalChain, OverflowFromHugeFiniteInputIsClearedWhereItArises)
{
    constexpr int blockSize = 8192, start = 1000, length = 32;
    constexpr auto largest = std::numeric_limits<float>::max();

    struct Case
    {
        const char* name;
        float value;
        bool alternating;
        float gainIn, gainOut, mix, drive;
    };

    // Each case overflows at a different place. 50 dB is a factor of about 316, so the largest
    // float, and also 1e38, exceed the float range in the input gain, and the dry-only case does
    // so in the output gain. Alternating signs strain the sums instead: the difference of two
    // opposite largest floats is already infinite. Drive 0 matters in some cases because the hard
    // clip is then off and the huge values go on unlimited.
    const Case cases[] = {
        { "largest float through gain in +50 dB", largest, false, 50.0f, 0.0f, 100.0f, 6.0f },
        { "-1e38 through gain in +50 dB", -1.0e38f, false, 50.0f, 0.0f, 50.0f, 0.0f },
        { "alternating largest floats, no drive", largest, true, 0.0f, 0.0f, 100.0f, 0.0f },
        { "alternating largest floats, drives", largest, true, 0.0f, 0.0f, 70.0f, 20.0f },
        { "1e38 mixed half and half", 1.0e38f, true, 0.0f, 0.0f, 50.0f, 0.0f },
        { "largest float, dry only, gain out +50", largest, false, 0.0f, 50.0f, 0.0f, 0.0f },
    };

    for (int mode = 0; mode < 3; ++mode)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << ": " << c.name);
            const auto zeroed = TestSignals::noise (2, 3 * blockSize, 0.5f);
            auto huge = zeroed;
            auto reference = zeroed;

            for (int channel = 0; channel < 2; ++channel)
            {
                // Only samples 1000 to 1031 of the first block are replaced. With alternation on,
                // even positions keep the sign of c.value and odd ones are negated, so the run
                // starts positive.
                for (int i = start; i < start + length; ++i)
                {
                    huge.setSample (channel, i, c.alternating && i % 2 != 0 ? -c.value : c.value);
                    reference.setSample (channel, i, 0.0f);
                }
            }

            const auto settings = [&] (auto& p) {
                intParameterOf (p, ParameterIndex::filterMode) = mode;
                intParameterOf (p, ParameterIndex::tone) = 300;
                intParameterOf (p, ParameterIndex::tonePost) = 20000;
                floatParameterOf (p, ParameterIndex::gainIn) = c.gainIn;
                floatParameterOf (p, ParameterIndex::gainOut) = c.gainOut;
                floatParameterOf (p, ParameterIndex::mix) = c.mix;
                floatParameterOf (p, ParameterIndex::drive) = c.drive;
                // Both drives take the case's single drive value.
                floatParameterOf (p, ParameterIndex::drive2) = c.drive;
            };
            const auto output = processedInBlocks (huge, blockSize, blockSize, settings);
            const auto expected = processedInBlocks (reference, blockSize, blockSize, settings);

            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << "channel " << channel << ", sample " << i;

                // These samples share a block with the huge ones, so bit equality here shows that
                // clearing an overflow does not reach back over output that came before it.
                for (int i = 0; i < start; ++i)
                    ASSERT_TRUE (sameBits (output.getSample (channel, i), expected.getSample (channel, i))) << i;

                // The comparison resumes at sample 16384, more than 15000 samples after the last
                // huge one; in between, the output only has to be finite. A tolerance is needed
                // because what the filters kept decays gradually and need not vanish to the last
                // bit.
                for (int i = 2 * blockSize; i < output.getNumSamples(); ++i)
                    ASSERT_NEAR (output.getSample (channel, i), expected.getSample (channel, i), 1.0e-4f)
                        << "channel " << channel << ", sample " << i;
            }
        }
    }
}
