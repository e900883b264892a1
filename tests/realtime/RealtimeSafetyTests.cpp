#include "AudioThreadGuard.h"
#include "ParameterSet.h"
#include "ProcessorHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <mutex>
#include <random>

#if !KRELLFORM_REALTIME_SANITIZER
// The guard must see what it is meant to catch, or the real test proves nothing.
TEST (RealtimeSafety, GuardCountsAllocationsAndLocks)
{
    std::mutex mutex;
    AudioThreadGuard::Scope guard;

    // Through volatile pointers, so the compiler cannot drop the allocations.
    int* volatile object = new int (1);
    delete object;
    void* volatile block = std::malloc (16);
    std::free (block);

    {
        std::lock_guard<std::mutex> lock (mutex);
    }
    EXPECT_EQ (guard.counts().allocations, 2);
    EXPECT_EQ (guard.counts().locks, 1);
}
#endif

// A long run with the host doing everything it may: random parameter and quality changes
// between blocks, random block sizes from 0 to well above the prepared size, mono and stereo,
// and re-preparation at another rate.
TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    std::mt19937 random (20261221);
    const auto uniform = [&] (float low, float high) { return std::uniform_real_distribution<float> (low, high) (random); };
    const auto integer = [&] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    const std::array<float, 4> badSamples { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max() };

    for (int numChannels : { 1, 2 })
    {
        ProcessorHarness harness (numChannels, 44100.0, 256);
        auto& p = harness.processor;
        juce::AudioBuffer<float> buffer (numChannels, 2048);
        juce::MidiBuffer midi;
        int preparedSize = 256;

        for (int blockIndex = 0; blockIndex < 3000; ++blockIndex)
        {
            if (blockIndex % 1000 == 999)
            {
                preparedSize = integer (16, 1024);
                p.prepareToPlay (std::array<double, 4> { 22050.0, 32000.0, 48000.0, 96000.0 }[(size_t) integer (0, 3)], preparedSize);
            }

            for (auto* parameter : p.getParameters())
                if (integer (0, 3) == 0)
                    parameter->setValueNotifyingHost (uniform (0.0f, 1.0f));

            // Tone 0 and mode switches are rare under uniform values; force them often.
            if (integer (0, 4) == 0)
                intParameterOf (p, ParameterIndex::tone) = 0;
            intParameterOf (p, ParameterIndex::filterMode) = integer (0, 2);

            // Quality changes while playing, so that both chains and the fades between
            // them run under the guard.
            if (integer (0, 7) == 0)
                p.setQuality (integer (0, 1) == 0 ? Quality::legacy : Quality::high);

            const auto blockSize = integer (0, 2 * preparedSize + 17);
            const auto input = TestSignals::noise (numChannels, blockSize, 1.5f, (unsigned) blockIndex);
            buffer.setSize (numChannels, blockSize, false, false, true);
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.copyFrom (channel, 0, input, channel, 0, blockSize);

            // Now and then a NaN, an infinity or a sample too large for the gains and the
            // filters, so that clearing them runs under the guard too.
            if (blockSize > 0 && integer (0, 9) == 0)
                buffer.setSample (integer (0, numChannels - 1), integer (0, blockSize - 1),
                                  badSamples[(size_t) integer (0, (int) badSamples.size() - 1)]);

            AudioThreadGuard::Scope guard;
            AudioThreadGuard::processOnAudioThread (p, buffer, midi);
            const auto counts = guard.counts();

            ASSERT_EQ (counts.allocations, 0) << "block " << blockIndex << " of " << blockSize << " samples";
            ASSERT_EQ (counts.locks, 0) << "block " << blockIndex;
        }
    }
}
