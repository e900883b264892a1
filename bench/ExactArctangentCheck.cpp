// Compares the saturator's arctangent with the double-precision library arctangent
// rounded to float, bit for bit, for every one of the 2^32 float inputs, on all cores
// or the given number of threads. The library arctangent is most of the time; the unit
// tests check a sample for quick runs. Exit status 0 when every input matches.
//
//   krellform_arctangent_check [threads]

#include "ArctangentSpanCopies.h"
#include "ExactArctangent.h"
#include "FloatBits.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
    // Inputs are split into chunks handed out in turn, so a slow thread cannot hold up the end.
    constexpr std::uint64_t numInputs = std::uint64_t (1) << 32;
    constexpr std::uint64_t chunkSize = std::uint64_t (1) << 20;
    constexpr int mismatchesShown = 10;
}

int main (int argc, char** argv)
{
    const auto available = std::thread::hardware_concurrency();
    const auto numThreads = argc > 1 ? std::max (1, std::atoi (argv[1])) : (int) std::max (1u, available);

    std::atomic<std::uint64_t> nextChunk { 0 }, mismatches { 0 };
    std::mutex reportLock;

    // Each input both alone and in a span, the way the chain takes it, in every copy of
    // the span loop this processor can run.
    const auto copies = arctangentSpanCopiesHere();

    const auto check = [&] {
        std::vector<float> expected (chunkSize), span (chunkSize);

        const auto report = [&] (std::uint64_t input, float got, const char* where) {
            if (mismatches.fetch_add (1) < mismatchesShown)
            {
                const std::lock_guard<std::mutex> lock (reportLock);
                std::printf ("input %08x: expected %08x, got %08x %s\n", (unsigned) input, (unsigned) FloatBits::of (expected[input % chunkSize]),
                             (unsigned) FloatBits::of (got), where);
            }
        };

        for (;;)
        {
            const auto start = nextChunk.fetch_add (chunkSize);

            if (start >= numInputs)
                return;

            for (std::uint64_t i = 0; i < chunkSize; ++i)
            {
                const auto x = FloatBits::withBits ((std::uint32_t) (start + i));
                expected[i] = static_cast<float> (std::atan (static_cast<double> (x)));
                const auto alone = ExactArctangent::of (x);

                if (FloatBits::of (alone) != FloatBits::of (expected[i]))
                    report (start + i, alone, "alone");
            }

            for (const auto& copy : copies)
            {
                for (std::uint64_t i = 0; i < chunkSize; ++i)
                    span[i] = FloatBits::withBits ((std::uint32_t) (start + i));

                copy.run (span.data(), (int) chunkSize);

                for (std::uint64_t i = 0; i < chunkSize; ++i)
                    if (FloatBits::of (span[i]) != FloatBits::of (expected[i]))
                        report (start + i, span[i], copy.name);
            }
        }
    };

    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back (check);

    for (auto& thread : threads)
        thread.join();

    std::printf ("%llu of 2^32 inputs differ\n", (unsigned long long) mismatches.load());
    return mismatches.load() == 0 ? 0 : 1;
}
