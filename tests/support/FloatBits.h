#pragma once

#include <cstdint>
#include <cstring>

// A float's bit pattern and back, for checks that must tell apart what == cannot
// (-0 from +0, one NaN from another) or walk every float in order.
namespace FloatBits
{
    inline std::uint32_t of (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    inline float withBits (std::uint32_t bits)
    {
        float value;
        std::memcpy (&value, &bits, sizeof value);
        return value;
    }
}
