#pragma once

#include <limits>

// What a faulty host may send as a parameter value; each must leave the parameter as it was.
struct NonFiniteValue
{
    const char* name;
    double value;
};

inline constexpr NonFiniteValue nonFiniteValues[] {
    { "NaN", std::numeric_limits<double>::quiet_NaN() },
    { "+infinity", std::numeric_limits<double>::infinity() },
    { "-infinity", -std::numeric_limits<double>::infinity() },
};
