// ns per stereo frame of processBlock at 48 kHz, both drives at 12 dB, in each quality and
// filter mode at 512 frames: the two qualities side by side in one run, for their ratio.
// The input streams from a long stretch of noise, block after block, as a host's would.

#include "BenchSignals.h"
#include "KrellformAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int streamBlocks = 64;

    void processStreaming (benchmark::State& state, Quality quality)
    {
        KrellformAudioProcessor processor;
        *processor.driveParam = 12.0f;
        *processor.drive2Param = 12.0f;
        *processor.filterModeParam = static_cast<int> (state.range (0));
        processor.setQuality (quality);
        processor.prepareToPlay (sampleRate, blockSize);

        const auto stream = noise (2, streamBlocks * blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int block = 0;

        for (auto _ : state)
        {
            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, stream, channel, block * blockSize, blockSize);

            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            block = (block + 1) % streamBlocks;
        }

        setSamplesProcessed (state, blockSize);
    }
}

BENCHMARK_CAPTURE (processStreaming, legacy, Quality::legacy)->ArgName ("mode")->DenseRange (0, 2);
BENCHMARK_CAPTURE (processStreaming, high, Quality::high)->ArgName ("mode")->DenseRange (0, 2);
