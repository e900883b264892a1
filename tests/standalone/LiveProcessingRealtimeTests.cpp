#include "AudioThreadGuard.h"
#include "KrellformAudioProcessor.h"
#include "LiveProcessing.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // The device thread's entry point, marked real-time for the sanitizer.
    void playOnAudioThread (LiveProcessing& live, const float* const* inputs, int numInputs, float* const* outputs,
                            int numOutputs, int numSamples) KRELLFORM_NONBLOCKING
    {
        live.process (inputs, numInputs, outputs, numOutputs, numSamples);
    }
}

// The application's own callback, around the processor, at every block size a device
// may use and any it may hand over, with the input switches flipped meanwhile by the
// window and the quality changed as the editor's menu would.
TEST (LiveProcessingRealtime, CallbackNeitherAllocatesNorLocks)
{
    std::mt19937 random (64);
    KrellformAudioProcessor processor;
    LiveProcessing live (processor);
    const auto input = TestSignals::noise (2, 4096, 1.0f, 3);
    juce::AudioBuffer<float> output (4, 4096);

    for (int period : { 16, 64, 128, 256, 1024 })
    {
        live.prepare (48000.0, period);

        for (int callback = 0; callback < 200; ++callback)
        {
            live.inputMuted = random() % 4 == 0;
            live.monoInput = random() % 2 == 0;

            if (random() % 8 == 0)
                processor.setQuality (random() % 2 == 0 ? Quality::high : Quality::legacy);
            const auto numInputs = int (random() % 3);
            const auto numOutputs = 1 + int (random() % 4);
            const auto length = callback % 10 == 9 ? int (random() % 4096) : period;
            const float* inputs[] = { input.getReadPointer (0), input.getReadPointer (1) };

            AudioThreadGuard::Scope guard;
            playOnAudioThread (live, inputs, numInputs, output.getArrayOfWritePointers(), numOutputs, length);
            ASSERT_EQ (guard.counts().allocations, 0) << "period " << period << ", " << length << " samples";
            ASSERT_EQ (guard.counts().locks, 0) << "period " << period << ", " << length << " samples";
        }
    }
}
