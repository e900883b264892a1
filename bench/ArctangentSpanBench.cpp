// ns per sample of the arctangent over a span, in each copy of its loop this processor can
// run, so that a copy the loader does not pick here is measured too. The inputs are what
// the saturator sees with the second drive at 12 dB: clipped noise times four, streamed.

#include "ArctangentSpanCopies.h"
#include "BenchSignals.h"

#include <benchmark/benchmark.h>

namespace
{
    void arctangentSpan (benchmark::State& state, const ArctangentSpanCopy& copy)
    {
        const auto numSamples = static_cast<int> (state.range (0));
        StreamedInput input (BenchInput::noise, 1, 4.0f);
        juce::AudioBuffer<float> span (1, numSamples);

        for (auto _ : state)
        {
            input.refill (span);
            copy.run (span.getWritePointer (0), numSamples);
            benchmark::DoNotOptimize (span.getReadPointer (0));
        }

        setSamplesProcessed (state, numSamples);
    }

    const bool registered = [] {
        for (const auto& copy : arctangentSpanCopiesHere())
            benchmark::RegisterBenchmark ((std::string ("arctangentSpan/") + copy.name).c_str(), arctangentSpan, copy)
                ->Arg (32)
                ->Arg (512)
                ->ArgName ("block");
        return true;
    }();
}
