/*
 * Runs processBlock on one thread while another restores states into the same processor, then
 * checks the outcome. The audio thread loops until the restoring flag falls, counting its blocks
 * and clearing a flag when a sample is not finite. The main thread alternates two states, applies
 * a third, stops the loop and joins before it reads the results.
 */
#include "ProcessorHarness.h"
#include "ParameterSet.h"
#include "StateBlocks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The parameters are all that a restore and the audio thread share: restoring state
// after state while blocks run must leave every block finite and the last state in place.
// Run in a ThreadSanitizer build by scripts/sanitizers.sh.
TEST (StateConcurrency, RestoresWhileTheAudioThreadProcesses)
{
    constexpr int blockSize = 128;
    constexpr int restorePairs = 300;
    constexpr int blocksDuringRestores = 200;

    // Each parameter has a different value in all three states, so each restore moves them all and
    // the final one can be told from the two before it.
    const juce::MemoryBlock states[] = {
        StateBlocks::withSettings ("mix=\"100\" gainin=\"12.5\" gainout=\"-12.5\" drive=\"30\" drive2=\"10\" "
                                   "tone=\"800\" tonepost=\"3000\" symmetry=\"20\" filtermode=\"1\""),
        StateBlocks::withSettings ("mix=\"25\" gainin=\"-3\" gainout=\"6\" drive=\"2\" drive2=\"40\" "
                                   "tone=\"0\" tonepost=\"12000\" symmetry=\"90\" filtermode=\"2\""),
        StateBlocks::withSettings ("mix=\"75\" gainin=\"0\" gainout=\"0\" drive=\"12.5\" drive2=\"12.5\" "
                                   "tone=\"20\" tonepost=\"20000\" symmetry=\"50\" filtermode=\"0\""),
    };

    ProcessorHarness harness (2, 48000.0, blockSize);
    auto& processor = harness.processor;
    const auto input = TestSignals::noise (2, blockSize, 1.0f);

    std::atomic<int> blocksProcessed { 0 };
    std::atomic<bool> restoring { true };
    std::atomic<bool> allFinite { true };

    std::thread audioThread ([&] {
        auto buffer = input;
        juce::MidiBuffer midi;

        while (restoring.load())
        {
            // processBlock works in place, so without a new copy each block would take the last
            // output as its input.
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (!std::isfinite (buffer.getSample (channel, i)))
                        allFinite = false;

            ++blocksProcessed;
        }
    });

    // Both threads must really overlap, however the scheduler runs them.
    for (int pair = 0; pair < restorePairs || blocksProcessed.load() < blocksDuringRestores; ++pair)
    {
        for (int i : { 0, 1 })
            StateBlocks::restore (processor, states[i]);

        // Past 300 pairs the loop goes on only until 200 blocks are done, so it offers its time
        // slice to the audio thread.
        if (pair >= restorePairs)
            std::this_thread::yield();
    }

    // Done before the flag falls, so the last state too is restored while the audio thread is
    // running.
    StateBlocks::restore (processor, states[2]);
    restoring = false;
    audioThread.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_EQ (floatParameterOf (processor, ParameterIndex::mix).get(), 75.0f);
    EXPECT_EQ (floatParameterOf (processor, ParameterIndex::drive).get(), 12.5f);
    EXPECT_EQ (intParameterOf (processor, ParameterIndex::tonePost).get(), 20000);
    EXPECT_EQ (intParameterOf (processor, ParameterIndex::filterMode).get(), 0);
}
