// ns per sample of processBlock, stereo at 48 kHz with both drives engaged, for each
// filter mode and block size; beside it the same per-sample arithmetic as one plain
// loop, so the ratio shows what the framework calls cost.

#include "KrellformAudioProcessor.h"
#include "ParameterTable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;

juce::AudioBuffer<float> noise (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, distribution (generator));

    return buffer;
}

// Reported as time per sample (printed with its unit, e.g. "4.2n" for 4.2 ns).
void setSamplesProcessed (benchmark::State& state, int blockSize)
{
    state.counters["time_per_sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
}

void processBlock (benchmark::State& state)
{
    const auto filterMode = static_cast<int> (state.range (0));
    const auto blockSize = static_cast<int> (state.range (1));

    KrellformAudioProcessor processor;
    *processor.driveParam = 12.0f;
    *processor.drive2Param = 12.0f;
    *processor.filterModeParam = filterMode;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto input = noise (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setSamplesProcessed (state, blockSize);
}

// The chain's per-sample work for mode 0 at the default tone settings, without the
// framework: high-pass biquad, clip, arctangent, symmetry, low-pass biquad, mix.
void bareKernel (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (1));
    const auto input = noise (2, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);

    // Coefficients as the processor computes them once per block.
    const auto highPass = juce::IIRCoefficients::makeHighPass (sampleRate, parameterTable[ParameterIndex::tone].defaultValue, 8.0 / 63.0);
    const auto lowPass = juce::IIRCoefficients::makeLowPass (sampleRate, parameterTable[ParameterIndex::tonePost].defaultValue, 8.0 / 63.0);
    const auto* h = highPass.coefficients;
    const auto* l = lowPass.coefficients;
    float memory[2][4] = {};
    const auto drive = std::pow (10.0f, 12.0f * 0.05f), drive2 = drive;
    const auto symmetry = parameterTable[ParameterIndex::symmetry].defaultValue / 100.0f;
    const auto mix = parameterTable[ParameterIndex::mix].defaultValue / 100.0f;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);

        for (int channel = 0; channel < 2; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            auto* m = memory[channel];

            for (int i = 0; i < blockSize; ++i)
            {
                const auto dry = samples[i];
                auto x = h[0] * dry + m[0];
                m[0] = h[1] * dry - h[3] * x + m[1];
                m[1] = h[2] * dry - h[4] * x;
                x = std::clamp (x * drive, -1.0f, 1.0f);
                x = std::clamp (static_cast<float> (std::atan (static_cast<double> (x * drive2))), symmetry - 1.0f, symmetry);
                x = x < 0.0f ? x * (1.0f - symmetry) : x * symmetry;
                const auto wet = l[0] * x + m[2];
                m[2] = l[1] * x - l[3] * wet + m[3];
                m[3] = l[2] * x - l[4] * wet;
                samples[i] = dry + (wet - dry) * mix;
            }
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setSamplesProcessed (state, blockSize);
}

void blockSizesAndModes (benchmark::internal::Benchmark* benchmark)
{
    for (int mode : { 0, 1, 2 })
        for (int blockSize : { 32, 512, 4096 })
            benchmark->Args ({ mode, blockSize });
}
}

BENCHMARK (processBlock)->Apply (blockSizesAndModes)->ArgNames ({ "mode", "block" });
BENCHMARK (bareKernel)->Args ({ 0, 32 })->Args ({ 0, 512 })->Args ({ 0, 4096 })->ArgNames ({ "mode", "block" });
