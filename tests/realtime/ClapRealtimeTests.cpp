#include "AudioThreadGuard.h"
#include "BuiltPlugins.h"
#include "ClapPluginInstance.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <random>

// The CLAP module's process call, through the wrapper and the hosting library's CLAP host:
// random parameter changes between blocks and inside them, random block lengths up to
// twice the prepared size (which the host hands over in prepared lengths), and
// re-activation at another rate.
TEST (RealtimeSafety, ClapProcessNeitherAllocatesNorLocks)
{
    std::mt19937 random (20270104);
    const auto integer = [&] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

    ClapPluginInstance plugin (juce::File (builtClap()), 44100.0, 256);
    int preparedSize = 256;
    plugin.prepareToPlay (44100.0, preparedSize);
    juce::AudioBuffer<float> buffer (2, 2 * 1024 + 17);
    juce::MidiBuffer midi;

    for (int blockIndex = 0; blockIndex < 2000; ++blockIndex)
    {
        if (blockIndex % 500 == 499)
        {
            preparedSize = integer (16, 1024);
            plugin.prepareToPlay (std::array<double, 3> { 44100.0, 48000.0, 96000.0 }[(size_t) integer (0, 2)], preparedSize);
        }

        for (auto* parameter : plugin.getParameters())
            if (integer (0, 3) == 0)
                parameter->setValue (std::uniform_real_distribution<float> (0.0f, 1.0f) (random));

        const auto blockSize = integer (0, 2 * preparedSize + 17);
        const auto input = TestSignals::noise (2, blockSize, 1.5f, (unsigned) blockIndex);
        buffer.setSize (2, blockSize, false, false, true);
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input, channel, 0, blockSize);

        AudioThreadGuard::Scope guard;
        AudioThreadGuard::processOnAudioThread (plugin, buffer, midi);
        const auto counts = guard.counts();

        ASSERT_EQ (counts.allocations, 0) << "block " << blockIndex << " of " << blockSize << " samples";
        ASSERT_EQ (counts.locks, 0) << "block " << blockIndex;
    }

    plugin.releaseResources();
}
