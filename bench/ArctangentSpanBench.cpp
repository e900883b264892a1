// ns per sample of the arctangent over a span, in each copy of its loop this processor can
// run, so that a copy the loader does not pick here is measured too. The inputs are what
// the saturator sees with the second drive at 12 dB: clipped noise times four.

#include "ArctangentSpanCopies.h"
#include "BenchSignals.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
    void arctangentSpan (benchmark::State& state, const ArctangentSpanCopy& copy)
    {
        const auto numSamples = static_cast<int> (state.range (0));
        const auto input = noise (1, numSamples, 4.0f);
        std::vector<float> span ((size_t) numSamples);

        for (auto _ : state)
        {
            std::memcpy (span.data(), input.getReadPointer (0), span.size() * sizeof (float));
            copy.run (span.data(), numSamples);
            benchmark::DoNotOptimize (span.data());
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
