#pragma once

#include "ExactArctangent.h"

#include <vector>

// Every copy of the arctangent's span loop this processor can run, not only the one the
// loader picks for it: each must give the same bits.
struct ArctangentSpanCopy
{
    const char* name;
    void (*run) (float* samples, int numSamples) noexcept;
};

inline std::vector<ArctangentSpanCopy> arctangentSpanCopiesHere()
{
    std::vector<ArctangentSpanCopy> copies { { "dispatched", ExactArctangent::ofSpan }, { "baseline", ExactArctangent::detail::ofSpanBaseline } };
#if defined(__x86_64__) && defined(__linux__)
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        copies.push_back ({ "avx2", ExactArctangent::detail::ofSpanAvx2 });

    if (__builtin_cpu_supports ("avx512f"))
        copies.push_back ({ "avx512f", ExactArctangent::detail::ofSpanAvx512 });
#endif
    return copies;
}
