// ns per sample of processBlock, stereo at 48 kHz with both drives engaged, for each
// filter mode and block size, and of the high quality at 512 frames; beside it the first scalar chain on the same settings, the
// same per-sample arithmetic as one plain loop, and the floor: the two tone filters'
// recursions of both channels alone, which no form of the chain can skip, both as plain
// scalar code and as the chain runs them, in one four-lane vector. Every case streams
// white noise or the demonstration music block after block. coreClock gives the ns per
// cycle of the same run, for cycles per frame:
//   krellform_bench --benchmark_filter='^(processBlock|floorKernel|boundKernel|coreClock)/?(mode:0/block:(32|64|512)/|$)'
//       --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "BenchSignals.h"
#include "ParameterSet.h"
#include "BiquadLanes.h"
#include "ExactArctangent.h"
#include "KrellformAudioProcessor.h"
#include "ParameterTable.h"
#include "ReferenceChain.h"
#include "ToneFilters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace
{
    constexpr double sampleRate = 48000.0;

    void engageBothDrives (KrellformAudioProcessor& processor, int filterMode)
    {
        floatParameterOf (processor, ParameterIndex::drive) = 12.0f;
        floatParameterOf (processor, ParameterIndex::drive2) = 12.0f;
        intParameterOf (processor, ParameterIndex::filterMode) = filterMode;
    }

    void processBlockIn (benchmark::State& state, Quality quality)
    {
        const auto blockSize = static_cast<int> (state.range (1));

        KrellformAudioProcessor processor;
        engageBothDrives (processor, static_cast<int> (state.range (0)));
        processor.setQuality (quality);
        processor.prepareToPlay (sampleRate, blockSize);

        StreamedInput input (benchInputOf (state, 2), 2);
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

    void processBlock (benchmark::State& state)
    {
        processBlockIn (state, Quality::legacy);
    }

    // The anti-aliased chain, beside the legacy one at 512 frames.
    void highQualityProcessBlock (benchmark::State& state)
    {
        processBlockIn (state, Quality::high);
    }

    void referenceChain (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (1));

        KrellformAudioProcessor settings;
        engageBothDrives (settings, static_cast<int> (state.range (0)));
        settings.setRateAndBufferSizeDetails (sampleRate, blockSize);
        ReferenceChain chain;
        chain.prepare (settings, sampleRate, blockSize);

        StreamedInput input (benchInputOf (state, 2), 2);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (auto _ : state)
        {
            input.refill (buffer);
            chain.process (settings, buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        setSamplesProcessed (state, blockSize);
    }

    // The legacy pair at the default tone settings, as the processor computes it once per
    // block, with one channel's memory of both biquads; a step is one transposed direct
    // form II recursion, as the framework's filter runs it.
    struct DefaultLegacyPair
    {
        const juce::IIRCoefficients highPass = juce::IIRCoefficients::makeHighPass (
            sampleRate, parameterTable[ParameterIndex::tone].defaultValue, 8.0 / 63.0);
        const juce::IIRCoefficients lowPass = juce::IIRCoefficients::makeLowPass (
            sampleRate, parameterTable[ParameterIndex::tonePost].defaultValue, 8.0 / 63.0);

        static float step (const float* c, float* m, float in) noexcept
        {
            const auto out = c[0] * in + m[0];
            m[0] = c[1] * in - c[3] * out + m[1];
            m[1] = c[2] * in - c[4] * out;
            return out;
        }
    };

    // High-pass and low-pass recursions of both channels, interleaved so that the four
    // independent recursions overlap as well as they can, and nothing else.
    void scalarFloorKernel (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (1));
        StreamedInput input (benchInputOf (state, 2), 2);
        juce::AudioBuffer<float> buffer (2, blockSize);

        const DefaultLegacyPair filters;
        const auto* h = filters.highPass.coefficients;
        const auto* l = filters.lowPass.coefficients;
        float memory[2][4] = {};

        for (auto _ : state)
        {
            input.refill (buffer);
            float* samples[] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };

            for (int i = 0; i < blockSize; ++i)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    auto* m = memory[channel];
                    const auto x = DefaultLegacyPair::step (h, m, samples[channel][i]);
                    samples[channel][i] = DefaultLegacyPair::step (l, m + 2, x);
                }
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        setSamplesProcessed (state, blockSize);
    }

    // The mode's two designs at the default tone settings, as b0, b1, b2, a1, a2 each.
    struct DefaultDesigns
    {
        float highPass[5], lowPass[5];

        explicit DefaultDesigns (FilterMode mode)
        {
            const auto tone = static_cast<int> (parameterTable[ParameterIndex::tone].defaultValue);
            const auto tonePost = static_cast<int> (parameterTable[ParameterIndex::tonePost].defaultValue);

            if (mode == FilterMode::legacy)
            {
                std::copy_n (ToneFilters::legacyHighPass (sampleRate, tone).coefficients, 5, highPass);
                std::copy_n (ToneFilters::legacyLowPass (sampleRate, tonePost).coefficients, 5, lowPass);
                return;
            }

            const auto order = mode == FilterMode::butterworth6dB ? 1 : 2;
            juce::dsp::IIR::Coefficients<float> design;
            ToneFilters::makePassThrough (design);
            ToneFilters::designButterworthHighPass (design, (float) tone, sampleRate, order);
            std::copy_n (design.getRawCoefficients(), 5, highPass);
            ToneFilters::designButterworthLowPass (design, (float) tonePost, sampleRate, order);
            std::copy_n (design.getRawCoefficients(), 5, lowPass);
        }
    };

    // The four recursions (high-pass and low-pass, left and right) in one four-lane vector,
    // the low-pass fed from the high-pass one chunk behind, and nothing else: the legacy
    // mode only adds the watch for outputs due to be rounded (the chain redoes a chunk
    // rounded only when one was). With the arctangent, the bound: the work no form of the
    // chain can skip while every sample needs its arctangent, each chunk's high-pass
    // outputs driven (hard clip at 12 dB, then 12 dB more, as the chain applies them while
    // it stores them) and through the arctangent on their way to the low-pass.
    const float drive = juce::Decibels::decibelsToGain (12.0f);

    template <bool legacy, bool withArctangent>
    void fourLaneFloorKernel (benchmark::State& state, FilterMode mode)
    {
        constexpr auto chunk = SignalChain::framesPerChunk;
        const auto blockSize = static_cast<int> (state.range (1));
        StreamedInput input (benchInputOf (state, 2), 2);
        juce::AudioBuffer<float> buffer (2, blockSize);

        const DefaultDesigns designs (mode);
        const auto coefficients = BiquadLanes::pairOfPairs (designs.highPass, designs.lowPass);
        const BiquadLanes::FourBits highPassLanes { -1, -1, 0, 0 };
        BiquadLanes::Memory memory;
        float highPassIn[2 * chunk], lowPassOut[2 * chunk], handedOver[2][2 * chunk] {};
        float* highPassOut = handedOver[0];
        float* lowPassIn = handedOver[1];

        for (auto _ : state)
        {
            input.refill (buffer);
            auto* left = buffer.getWritePointer (0);
            auto* right = buffer.getWritePointer (1);

            // Past the last chunk only the low-pass runs, on the first only the high-pass.
            for (int start = 0; start < blockSize + chunk; start += chunk)
            {
                const auto highPassRuns = start<blockSize, lowPassRuns = start> 0;

                if (highPassRuns)
                    BiquadLanes::interleave (left + start, right + start, highPassIn, chunk);

                const auto before = memory;
                BiquadLanes::runFrames<legacy ? BiquadLanes::TinyOutputs::watched : BiquadLanes::TinyOutputs::kept, false> (
                    coefficients, memory, highPassIn, lowPassIn, highPassOut, lowPassOut, chunk, [] (BiquadLanes::Four out) {
                        if constexpr (!withArctangent)
                            return out;

                        const auto one = BiquadLanes::Four {} + 1.0f, minusOne = -one;
                        const auto driven = out * drive;
                        const auto belowOne = one < driven ? one : driven;
                        return (minusOne > belowOne ? minusOne : belowOne) * drive;
                    });

                if (!highPassRuns || !lowPassRuns)
                    BiquadLanes::keepInactiveLanes (memory, before, highPassRuns ? highPassLanes : ~highPassLanes);

                if (withArctangent && highPassRuns)
                    ExactArctangent::ofSpan (highPassOut, 2 * chunk);

                if (lowPassRuns)
                    BiquadLanes::deinterleave (lowPassOut, left + start - chunk, right + start - chunk, chunk);

                std::swap (highPassOut, lowPassIn);
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        setSamplesProcessed (state, blockSize);
    }

    template <bool withArctangent>
    void floorOrBoundKernel (benchmark::State& state)
    {
        const auto mode = filterModeOf (static_cast<int> (state.range (0)));

        if (mode == FilterMode::legacy)
            fourLaneFloorKernel<true, withArctangent> (state, mode);
        else
            fourLaneFloorKernel<false, withArctangent> (state, mode);
    }

    void floorKernel (benchmark::State& state)
    {
        floorOrBoundKernel<false> (state);
    }

    void boundKernel (benchmark::State& state)
    {
        floorOrBoundKernel<true> (state);
    }

    // The chain's per-sample work for mode 0 at the default tone settings, without the
    // framework: high-pass biquad, clip, arctangent, symmetry, low-pass biquad, mix.
    void bareKernel (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (1));
        StreamedInput input (benchInputOf (state, 2), 2);
        juce::AudioBuffer<float> buffer (2, blockSize);

        const DefaultLegacyPair filters;
        const auto* h = filters.highPass.coefficients;
        const auto* l = filters.lowPass.coefficients;
        float memory[2][4] = {};
        const auto drive = std::pow (10.0f, 12.0f * 0.05f), drive2 = drive;
        const auto symmetry = parameterTable[ParameterIndex::symmetry].defaultValue / 100.0f;
        const auto mix = parameterTable[ParameterIndex::mix].defaultValue / 100.0f;

        for (auto _ : state)
        {
            input.refill (buffer);

            for (int channel = 0; channel < 2; ++channel)
            {
                auto* samples = buffer.getWritePointer (channel);
                auto* m = memory[channel];

                for (int i = 0; i < blockSize; ++i)
                {
                    const auto dry = samples[i];
                    auto x = DefaultLegacyPair::step (h, m, dry);
                    x = std::clamp (x * drive, -1.0f, 1.0f);
                    x = std::clamp (static_cast<float> (std::atan (static_cast<double> (x * drive2))), symmetry - 1.0f, symmetry);
                    x = x < 0.0f ? x * (1.0f - symmetry) : x * symmetry;
                    const auto wet = DefaultLegacyPair::step (l, m + 2, x);
                    samples[i] = dry + (wet - dry) * mix;
                }
            }

            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        setSamplesProcessed (state, blockSize);
    }

    // The core's clock while the cases run, as ns per cycle: a chain of dependent integer
    // additions, one cycle each on x86-64 cores. Run interleaved with the others, it turns
    // their ns per frame into cycles per frame.
    void coreClock (benchmark::State& state)
    {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        constexpr int additionsPerPass = 8 * 512;
        std::uint64_t sum = 0;

        for (auto _ : state)
            for (int i = 0; i < additionsPerPass / 8; ++i)
                asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                             "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                             : "+r"(sum));

        benchmark::DoNotOptimize (sum);
        state.counters["time_per_cycle"] = benchmark::Counter (additionsPerPass, benchmark::Counter::kIsIterationInvariantRate
                                                                                     | benchmark::Counter::kInvert);
#else
        state.SkipWithError ("counts cycles on x86-64 only");
#endif
    }

    // Each mode (or the legacy one alone) at each block size, on each input.
    void casesOf (benchmark::internal::Benchmark* benchmark, std::initializer_list<int> blockSizes, bool legacyOnly = false)
    {
        for (const auto& mode : filterModes)
            for (int blockSize : blockSizes)
                for (auto input : { BenchInput::noise, BenchInput::music })
                    if (!legacyOnly || mode.mode == FilterMode::legacy)
                        benchmark->Args ({ parameterValueOf (mode.mode), blockSize, static_cast<int> (input) });

        benchmark->ArgNames ({ "mode", "block", "input" });
    }

    void blockSizesAndModes (benchmark::internal::Benchmark* benchmark)
    {
        casesOf (benchmark, { 32, 64, 512, 4096 });
    }

    // Whole chunks only: the floor kernel has no partial chunk to handle.
    void floorBlockSizesAndModes (benchmark::internal::Benchmark* benchmark)
    {
        casesOf (benchmark, { 32, 64, 512, 4096 });
    }

    void legacyBlockSizes (benchmark::internal::Benchmark* benchmark)
    {
        casesOf (benchmark, { 32, 512, 4096 }, true);
    }

    void modesAt512 (benchmark::internal::Benchmark* benchmark)
    {
        casesOf (benchmark, { 512 });
    }
}

BENCHMARK (processBlock)->Apply (blockSizesAndModes);
BENCHMARK (highQualityProcessBlock)->Apply (modesAt512);
BENCHMARK (referenceChain)->Apply (blockSizesAndModes);
BENCHMARK (scalarFloorKernel)->Apply (legacyBlockSizes);
BENCHMARK (floorKernel)->Apply (floorBlockSizesAndModes);
BENCHMARK (boundKernel)->Apply (floorBlockSizesAndModes);
BENCHMARK (bareKernel)->Apply (legacyBlockSizes);
BENCHMARK (coreClock);
