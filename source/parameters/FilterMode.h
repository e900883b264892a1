#pragma once

#include <iterator>

// The tone filters' design, as the "filtermode" parameter stores it. Saved projects hold
// these numbers, so they never change.
enum class FilterMode
{
    legacy = 0,         // per-block second-order pair with a very low Q
    butterworth6dB = 1, // first-order Butterworth pair
    butterworth12dB = 2 // second-order Butterworth pair
};

// Every mode in parameter-value order, with the name the editor's cells and LV2 hosts show.
struct FilterModeInfo
{
    FilterMode mode;
    const char* name;
};

inline constexpr FilterModeInfo filterModes[] {
    { FilterMode::legacy, "Legacy filter" },
    { FilterMode::butterworth6dB, "6dB/octave" },
    { FilterMode::butterworth12dB, "12dB/octave" },
};

inline constexpr int numFilterModes = (int) std::size (filterModes);

inline constexpr int parameterValueOf (FilterMode mode)
{
    return static_cast<int> (mode);
}

// The parameter holds only the modes' numbers; any other number is the legacy filter.
inline constexpr FilterMode filterModeOf (int parameterValue)
{
    return parameterValue >= 0 && parameterValue < numFilterModes ? filterModes[parameterValue].mode : FilterMode::legacy;
}
