// ns per stereo frame of processBlock at 48 kHz, both drives at 12 dB, in each quality and
// filter mode at 512 frames, on streamed noise and music: the two qualities side by side
// in one run, for their ratio.

#include "BenchSignals.h"
#include "KrellformAudioProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    void processStreaming (benchmark::State& state, Quality quality)
    {
        KrellformAudioProcessor processor;
        *processor.driveParam = 12.0f;
        *processor.drive2Param = 12.0f;
        *processor.filterModeParam = static_cast<int> (state.range (0));
        processor.setQuality (quality);
        processor.prepareToPlay (sampleRate, blockSize);

        StreamedInput input (benchInputOf (state, 1), 2);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            input.refill (buffer);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        setSamplesProcessed (state, blockSize);
    }

    void eachModeAndInput (benchmark::internal::Benchmark* bench)
    {
        bench->ArgNames ({ "mode", "input" });

        for (int mode = 0; mode < 3; ++mode)
            for (auto input : { BenchInput::noise, BenchInput::music })
                bench->Args ({ mode, static_cast<int> (input) });
    }
}

BENCHMARK_CAPTURE (processStreaming, legacy, Quality::legacy)->Apply (eachModeAndInput);
BENCHMARK_CAPTURE (processStreaming, high, Quality::high)->Apply (eachModeAndInput);
