#pragma once

#include <cstdint>

// Noise of triangular distribution, one output step wide either side of zero: added
// before rounding, it makes the rounding error independent of the signal. The sequence
// starts from a fixed seed, so a render is the same every time and on every machine.
class TpdfDither
{
public:
    // In output steps, greater than -1 and less than 1.
    double next() noexcept
    {
        const auto bits = nextBits();
        constexpr double step = 1.0 / (1 << 24);
        return (static_cast<double> (bits >> 40) - static_cast<double> ((bits >> 16) & 0xffffff)) * step;
    }

private:
    // Two uniform 24-bit values from one output of SplitMix64.
    std::uint64_t nextBits() noexcept
    {
        state += 0x9e3779b97f4a7c15u;
        auto z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }

    std::uint64_t state = 0;
};
