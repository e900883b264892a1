#include "FloatBits.h"
#include "ParameterSet.h"
#include "ProcessorHarness.h"
#include "ReferenceChain.h"
#include "VectorDispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
    template <typename T>
    T pick (std::mt19937& generator, const std::vector<T>& values)
    {
        return values[std::uniform_int_distribution<size_t> (0, values.size() - 1) (generator)];
    }

    // Equal bits, or both NaN: which of two NaN operands an operation passes on is up to the
    // compiler's order of commutative operands, so a NaN's sign and payload are no property
    // of the chain.
    std::uint32_t bitsOf (float value)
    {
        return std::isnan (value) ? 0x7fc00000 : FloatBits::of (value);
    }

    // One block through the processor and through the reference chain.
    testing::AssertionResult sameBitsFromBoth (KrellformAudioProcessor& processor, ReferenceChain& reference,
                                               const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> expected (input), actual (input);
        reference.process (processor, expected);
        juce::MidiBuffer midi;
        processor.processBlock (actual, midi);

        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                if (bitsOf (actual.getSample (channel, i)) != bitsOf (expected.getSample (channel, i)))
                    return testing::AssertionFailure() << "channel " << channel << " sample " << i << ": "
                                                       << actual.getSample (channel, i) << " for "
                                                       << expected.getSample (channel, i);

        return testing::AssertionSuccess();
    }

    // Every parameter from values at and near the edges of its range; "tiny" drives are the
    // smallest that still switch a clipper on. A new draw for every block, so changes of
    // mode, tone and the like between blocks are covered too.
    void drawSettings (std::mt19937& generator, KrellformAudioProcessor& p)
    {
        intParameterOf (p, ParameterIndex::filterMode) = pick (generator, std::vector<int> { 0, 1, 2 });
        intParameterOf (p, ParameterIndex::tone) = pick (generator, std::vector<int> { 0, 1, 20, 200, 5000, 20000 });
        intParameterOf (p, ParameterIndex::tonePost) = pick (generator, std::vector<int> { 1, 20, 1000, 20000 });
        floatParameterOf (p, ParameterIndex::drive) = pick (generator, std::vector<float> { 0.0f, 1.0e-6f, 0.01f, 12.0f, 50.0f });
        floatParameterOf (p, ParameterIndex::drive2) = pick (generator, std::vector<float> { 0.0f, 1.0e-6f, 0.01f, 12.0f, 50.0f });
        floatParameterOf (p, ParameterIndex::symmetry) = pick (generator, std::vector<float> { 0.0f, 37.5f, 50.0f, 100.0f });
        floatParameterOf (p, ParameterIndex::mix) = pick (generator, std::vector<float> { 0.0f, 50.0f, 100.0f });
        floatParameterOf (p, ParameterIndex::gainIn) = pick (generator, std::vector<float> { -50.0f, 0.0f, 0.0f, 18.0f });
        floatParameterOf (p, ParameterIndex::gainOut) = pick (generator, std::vector<float> { -50.0f, 0.0f, 0.0f, -6.0f });
    }

    // A host may change the layout and prepare again at any time; the legacy filters'
    // memories carry over that, the Butterworth ones start again.
    void prepareBoth (KrellformAudioProcessor& processor, ReferenceChain& reference, int numChannels, double rate, int blockSize)
    {
        prepareAsHost (processor, numChannels, rate, blockSize);
        reference.prepare (processor, rate, blockSize);
    }

    enum class Signal
    {
        silence,
        dc,
        fullScaleSquare,
        noise,
        loudNoise,
        nonFiniteBurst,
        hugeBurst
    };

    void fill (std::mt19937& generator, juce::AudioBuffer<float>& block, Signal signal)
    {
        std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
        const auto period = std::uniform_int_distribution<int> (2, 200) (generator);
        const auto level = unit (generator);
        const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity() };

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto value = signal == Signal::silence           ? 0.0f
                                   : signal == Signal::dc              ? level
                                   : signal == Signal::fullScaleSquare ? ((i / period) % 2 == 0 ? 1.0f : -1.0f)
                                   : signal == Signal::loudNoise       ? 8.0f * unit (generator)
                                                                       : unit (generator);
                block.setSample (channel, i, value);
            }
        }

        // Finite, but enough to overflow a filter's memory or the input gain.
        if (signal == Signal::hugeBurst && block.getNumSamples() > 0)
        {
            std::uniform_int_distribution<int> position (0, block.getNumSamples() - 1);
            const float hugeValues[] = { std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1.0e37f };

            for (int burst = 0; burst < 3; ++burst)
                block.setSample (burst % block.getNumChannels(), position (generator), hugeValues[burst]);
        }

        if (signal == Signal::nonFiniteBurst && block.getNumSamples() > 0)
        {
            std::uniform_int_distribution<int> position (0, block.getNumSamples() - 1);

            for (int burst = 0; burst < 3; ++burst)
                block.setSample (burst % block.getNumChannels(), position (generator), badValues[burst]);

            // The last sample too, where a filter's memory is left for the next block.
            block.setSample (0, block.getNumSamples() - 1, badValues[0]);
        }
    }

    // The shipped chain against the first scalar one, bit for bit, over random runs of
    // blocks: every setting, rate, layout, block size (1 to past the prepared size) and
    // signal kind, with the settings redrawn for every block and now and then a new layout
    // and preparation in the middle of a run.
    void expectSameBitsOverRandomRuns (unsigned seed, int numRuns)
    {
        std::mt19937 generator (seed);
        const std::vector<double> rates { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };
        const std::vector<int> preparedSizes { 32, 512, 4096 };
        const std::vector<Signal> signals { Signal::silence, Signal::dc, Signal::fullScaleSquare,
                                            Signal::noise, Signal::loudNoise, Signal::nonFiniteBurst, Signal::hugeBurst };

        for (int run = 0; run < numRuns; ++run)
        {
            auto numChannels = pick (generator, std::vector<int> { 1, 2 });
            const auto rate = pick (generator, rates);
            const auto prepared = pick (generator, preparedSizes);
            const std::vector<int> blockSizes { 1, 2, 3, 31, 32, 33, 511, 512, 4096, 8192, prepared, prepared + 17, 0 };

            KrellformAudioProcessor processor;
            ReferenceChain reference;
            prepareBoth (processor, reference, numChannels, rate, prepared);

            for (int blockIndex = 0; blockIndex < 8; ++blockIndex)
            {
                if (blockIndex > 0 && std::uniform_int_distribution<int> (0, 5) (generator) == 0)
                {
                    numChannels = 3 - numChannels;
                    prepareBoth (processor, reference, numChannels, rate, prepared);
                }

                drawSettings (generator, processor);
                const auto blockSize = pick (generator, blockSizes);
                const auto signal = pick (generator, signals);

                juce::AudioBuffer<float> input (numChannels, blockSize);
                fill (generator, input, signal);

                juce::AudioBuffer<float> expected (input), actual (input);
                reference.process (processor, expected);
                juce::MidiBuffer midi;
                processor.processBlock (actual, midi);

                const auto& p = processor;
                SCOPED_TRACE (testing::Message() << "run " << run << " block " << blockIndex << ": " << numChannels << " ch, "
                                                 << rate << " Hz, prepared " << prepared << ", " << blockSize << " samples, signal "
                                                 << (int) signal << ", mode " << intParameterOf (p, ParameterIndex::filterMode).get() << ", tone "
                                                 << intParameterOf (p, ParameterIndex::tone).get() << "/" << intParameterOf (p, ParameterIndex::tonePost).get() << ", drives "
                                                 << floatParameterOf (p, ParameterIndex::drive).get() << "/" << floatParameterOf (p, ParameterIndex::drive2).get() << ", symmetry "
                                                 << floatParameterOf (p, ParameterIndex::symmetry).get() << ", mix " << floatParameterOf (p, ParameterIndex::mix).get());

                for (int channel = 0; channel < numChannels; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ (bitsOf (actual.getSample (channel, i)), bitsOf (expected.getSample (channel, i)))
                            << "channel " << channel << " sample " << i;
            }
        }
    }
}

TEST (SignalChainEquivalence, SameBitsAsTheReferenceChain)
{
    expectSameBitsOverRandomRuns (12, 240);
}

// The wet path has a copy for each processor's widest vectors; the baseline one and the
// AVX2 one run here too, as they would on a processor without the wider vectors.
TEST (SignalChainEquivalence, EveryVectorCopyGivesTheSameBits)
{
    struct Copy
    {
        const char* name;
        bool baselineOnly, avx2AtMost;
    };

    for (const auto& copy : { Copy { "baseline", true, false }, Copy { "AVX2 at most", false, true } })
    {
        SCOPED_TRACE (copy.name);
        VectorDispatch::baselineOnly = copy.baselineOnly;
        VectorDispatch::avx2AtMost = copy.avx2AtMost;
        expectSameBitsOverRandomRuns (13, 80);
        VectorDispatch::baselineOnly = false;
        VectorDispatch::avx2AtMost = false;
    }
}

// The filter designs are kept from block to block while their inputs stay the same: a
// change of any one input, and the change back, has to reach the filters at once.
TEST (SignalChainEquivalence, EveryDesignInputChangeReachesTheFilters)
{
    using Change = void (*) (KrellformAudioProcessor&, ReferenceChain&, bool changed);
    struct Case
    {
        const char* name;
        int filterMode;
        Change change;
    };

    const Case cases[] = {
        { "legacy high-pass", 0, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::tone) = changed ? 5000 : 200; } },
        { "legacy high-pass off", 0, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::tone) = changed ? 0 : 200; } },
        { "legacy low-pass", 0, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::tonePost) = changed ? 20000 : 1000; } },
        { "legacy rate", 0, [] (auto& p, auto& r, bool changed) { prepareBoth (p, r, 2, changed ? 96000.0 : 44100.0, 512); } },
        { "Butterworth high-pass", 2, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::tone) = changed ? 5000 : 200; } },
        { "Butterworth high-pass off", 1, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::tone) = changed ? 0 : 200; } },
        { "Butterworth low-pass", 1, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::tonePost) = changed ? 20000 : 1000; } },
        { "Butterworth rate", 2, [] (auto& p, auto& r, bool changed) { prepareBoth (p, r, 2, changed ? 96000.0 : 44100.0, 512); } },
        { "legacy and second order", 0, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::filterMode) = changed ? 2 : 0; } },
        { "first and second order", 1, [] (auto& p, auto&, bool changed) { intParameterOf (p, ParameterIndex::filterMode) = changed ? 2 : 1; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::mt19937 generator (3);
        KrellformAudioProcessor processor;
        ReferenceChain reference;
        prepareBoth (processor, reference, 2, 44100.0, 512);
        floatParameterOf (processor, ParameterIndex::drive) = 12.0f;
        floatParameterOf (processor, ParameterIndex::drive2) = 12.0f;
        intParameterOf (processor, ParameterIndex::filterMode) = c.filterMode;
        intParameterOf (processor, ParameterIndex::tone) = 200;
        intParameterOf (processor, ParameterIndex::tonePost) = 1000;

        for (const auto changed : { false, false, true, true, false })
        {
            c.change (processor, reference, changed);
            juce::AudioBuffer<float> input (2, 64);
            fill (generator, input, Signal::noise);

            juce::AudioBuffer<float> expected (input), actual (input);
            reference.process (processor, expected);
            juce::MidiBuffer midi;
            processor.processBlock (actual, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    ASSERT_EQ (bitsOf (actual.getSample (channel, i)), bitsOf (expected.getSample (channel, i)))
                        << (changed ? "changed" : "unchanged") << " block, channel " << channel << " sample " << i;
        }
    }
}

// Where the wet path's chunks meet: blocks of one frame, a chunk and one either side, two
// chunks and one either side and odd lengths, every remainder of the groups of four
// frames that are shaped together among them, in one span or several (a prepared size of
// a chunk and one), with a non-finite input or one that overflows the filters or the
// input gain at the first or last frame of a chunk, across a chunk edge or at the block's
// end, then a clean block for the memories left behind; mono and stereo, every mode, with
// and without the high-pass.
TEST (SignalChainEquivalence, SameBitsAtChunkEdges)
{
    constexpr auto chunk = SignalChain::framesPerChunk;
    const int lengths[] = { 1, 7, chunk - 1, chunk, chunk + 1, chunk + 2, 2 * chunk - 1, 2 * chunk + 1, 3 * chunk + 5 };

    struct Placement
    {
        const char* name;
        std::vector<int> frames; // negative from the block's end
    };
    const Placement placements[] = { { "nowhere", {} },
                                     { "first of a chunk", { 0, chunk } },
                                     { "last of a chunk", { chunk - 1, 2 * chunk - 1 } },
                                     { "across a chunk edge", { chunk - 1, chunk } },
                                     { "last of the block", { -1 } } };

    struct Bad
    {
        float value, inputGainDb;
    };
    constexpr auto largest = std::numeric_limits<float>::max();
    const Bad badInputs[] = { { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                              { std::numeric_limits<float>::infinity(), 0.0f },
                              { -std::numeric_limits<float>::infinity(), 0.0f },
                              { largest, 0.0f },
                              { -largest, 0.0f },
                              { 1.0e37f, 18.0f } };

    for (int mode = 0; mode < 3; ++mode)
        for (const auto tone : { 0, 200 })
            for (int numChannels : { 1, 2 })
                for (const auto prepared : { 512, chunk + 1 })
                    for (const auto length : lengths)
                        for (const auto& placement : placements)
                            for (const auto& bad : badInputs)
                            {
                                SCOPED_TRACE (testing::Message() << "mode " << mode << ", tone " << tone << ", " << numChannels
                                                                 << " ch, prepared " << prepared << ", " << length << " frames, "
                                                                 << bad.value << " at " << placement.name);
                                std::mt19937 generator (7);
                                KrellformAudioProcessor processor;
                                ReferenceChain reference;
                                prepareBoth (processor, reference, numChannels, 48000.0, prepared);
                                setParameters (processor, { { ParameterIndex::filterMode, (float) mode },
                                                            { ParameterIndex::tone, (float) tone },
                                                            { ParameterIndex::tonePost, 5000.0f },
                                                            { ParameterIndex::drive, 12.0f },
                                                            { ParameterIndex::drive2, 12.0f },
                                                            { ParameterIndex::symmetry, 37.5f },
                                                            { ParameterIndex::mix, 50.0f },
                                                            { ParameterIndex::gainIn, bad.inputGainDb } });

                                for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
                                {
                                    juce::AudioBuffer<float> input (numChannels, length);
                                    fill (generator, input, Signal::loudNoise);

                                    if (blockIndex == 1)
                                        for (size_t k = 0; k < placement.frames.size(); ++k)
                                        {
                                            const auto frame = placement.frames[k] < 0 ? length + placement.frames[k] : placement.frames[k];

                                            if (frame < length)
                                                input.setSample ((int) k % numChannels, frame, bad.value);
                                        }

                                    ASSERT_TRUE (sameBitsFromBoth (processor, reference, input)) << "block " << blockIndex;
                                }
                            }
}

// The legacy filters round outputs within 1e-8 of zero, and the chain redoes a chunk
// rounded only when an output was due for it, then stays rounded while they keep coming:
// signals that fade through that limit, hover at it, start from silence at a chunk's edge,
// or come in one channel only, over runs of blocks, each with and without the high-pass.
TEST (SignalChainEquivalence, SameBitsAroundTheLegacyRounding)
{
    constexpr auto chunk = SignalChain::framesPerChunk;
    constexpr int blockSize = 5 * chunk + 3;

    struct Fade
    {
        const char* name;
        float (*level) (int channel, int frame); // the noise's level at a frame of the run
    };
    const Fade fades[] = {
        { "decay into silence", [] (int, int frame) { return std::pow (10.0f, -0.03f * (float) frame); } },
        { "at the limit", [] (int, int) { return 1.0e-8f; } },
        { "just above the limit", [] (int, int) { return 3.0e-8f; } },
        { "below the limit", [] (int, int) { return 1.0e-10f; } },
        { "onset after a chunk and one", [] (int, int frame) { return frame > chunk ? 1.0f : 0.0f; } },
        { "onset after two chunks", [] (int, int frame) { return frame >= 2 * chunk ? 1.0f : 0.0f; } },
        { "silence between bursts", [] (int, int frame) { return (frame / (3 * chunk)) % 2 == 0 ? 1.0f : 0.0f; } },
        { "left silent, right loud", [] (int channel, int) { return channel == 0 ? 0.0f : 1.0f; } },
        { "left fading, right steady", [] (int channel, int frame) { return channel == 0 ? std::pow (10.0f, -0.05f * (float) frame) : 0.5f; } },
    };

    for (const auto& fade : fades)
        for (const auto tone : { 0, 200 })
            for (int numChannels : { 1, 2 })
            {
                SCOPED_TRACE (testing::Message() << fade.name << ", tone " << tone << ", " << numChannels << " ch");
                std::mt19937 generator (5);
                std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
                KrellformAudioProcessor processor;
                ReferenceChain reference;
                prepareBoth (processor, reference, numChannels, 48000.0, blockSize);
                setParameters (processor, { { ParameterIndex::filterMode, 0.0f },
                                            { ParameterIndex::tone, (float) tone },
                                            { ParameterIndex::tonePost, 5000.0f },
                                            { ParameterIndex::symmetry, 50.0f },
                                            { ParameterIndex::mix, 100.0f } });

                for (int blockIndex = 0; blockIndex < 6; ++blockIndex)
                {
                    juce::AudioBuffer<float> input (numChannels, blockSize);

                    for (int channel = 0; channel < numChannels; ++channel)
                        for (int i = 0; i < blockSize; ++i)
                            input.setSample (channel, i, fade.level (channel, blockIndex * blockSize + i) * unit (generator));

                    ASSERT_TRUE (sameBitsFromBoth (processor, reference, input)) << "block " << blockIndex;
                }
            }
}
