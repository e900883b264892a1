#pragma once

#include "FilterMode.h"

#include <iterator>

// Plain C++, so that the binary probes, which load the built plug-ins without the
// framework, know the parameters from the same rows.

enum class ParameterClass
{
    floatingPoint, // juce::AudioParameterFloat, its text with two decimals (ParameterText)
    integer        // juce::AudioParameterInt, its text the framework's whole number
};

// What the signal chain makes of a parameter's value.
enum class ChainUnit
{
    percent,   // divided by 100
    decibels,  // turned into a gain once per block; silence at the bottom of a range that cuts
    hertz,     // a filter's frequency
    modeNumber // a FilterMode
};

// The unit as written after a number; none for the mode number, whose values have names.
inline constexpr const char* unitSymbolOf (ChainUnit unit)
{
    switch (unit)
    {
        case ChainUnit::percent:
            return "%";
        case ChainUnit::decibels:
            return "dB";
        case ChainUnit::hertz:
            return "Hz";
        case ChainUnit::modeNumber:
            break;
    }

    return "";
}

// The saved state's versions, counted from the first. Whatever a version adds to the
// block (a parameter row here, or a setting of StateSettings.h) says which version first
// wrote it. A block that lacks an attribute restores 0 for what the first version wrote,
// as it always has (old projects depend on that), and the default for anything later:
// every block saved before it lacks it.
namespace StateVersion
{
    inline constexpr int first = 0;
}

struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterClass parameterClass;
    float start, end, interval, skew;
    bool symmetricSkew;
    float defaultValue;
    ChainUnit unit;
    int stateVersion; // the first to write it
};

// The row of each parameter in the table below, which is its index for hosts.
namespace ParameterIndex
{
    enum : int
    {
        mix,
        gainIn,
        gainOut,
        drive,
        drive2,
        tone,
        tonePost,
        symmetry,
        filterMode,
        // A new row's index goes above this line.
        count
    };
}

// Every parameter in index order. VST2 hosts know the parameters by this index and saved
// projects by the ID: rows are only ever appended, and IDs never change.
inline constexpr ParameterInfo parameterTable[] {
    { "mix", "Mix", ParameterClass::floatingPoint, 0.0f, 100.0f, 0.0f, 1.0f, false, 50.0f, ChainUnit::percent,
      StateVersion::first },
    { "gainin", "Gain in", ParameterClass::floatingPoint, -50.0f, 50.0f, 0.0f, 0.5f, true, 0.0f, ChainUnit::decibels,
      StateVersion::first },
    { "gainout", "Gain out", ParameterClass::floatingPoint, -50.0f, 50.0f, 0.0f, 0.5f, true, 0.0f, ChainUnit::decibels,
      StateVersion::first },
    { "drive", "Drive", ParameterClass::floatingPoint, 0.0f, 50.0f, 0.0f, 0.5f, false, 0.0f, ChainUnit::decibels,
      StateVersion::first },
    { "drive2", "Drive 2", ParameterClass::floatingPoint, 0.0f, 50.0f, 0.0f, 0.5f, false, 0.0f, ChainUnit::decibels,
      StateVersion::first },
    { "tone", "Tone", ParameterClass::integer, 0.0f, 20000.0f, 1.0f, 1.0f, false, 20.0f, ChainUnit::hertz,
      StateVersion::first },
    { "tonepost", "Tone Post", ParameterClass::integer, 1.0f, 20000.0f, 1.0f, 1.0f, false, 20000.0f, ChainUnit::hertz,
      StateVersion::first },
    { "symmetry", "Symmetry", ParameterClass::floatingPoint, 0.0f, 100.0f, 0.0f, 1.0f, false, 50.0f, ChainUnit::percent,
      StateVersion::first },
    { "filtermode", "Filter Mode", ParameterClass::integer, 0.0f, 2.0f, 1.0f, 1.0f, false, 0.0f, ChainUnit::modeNumber,
      StateVersion::first },
};

inline constexpr int numParameters = (int) std::size (parameterTable);

static_assert (numParameters == ParameterIndex::count, "one index per row, in the same order");

static_assert (numFilterModes == (int) parameterTable[ParameterIndex::filterMode].end + 1);

// What a saved block that lacks the parameter's attribute restores.
constexpr float valueWhenMissing (const ParameterInfo& info)
{
    return info.stateVersion == StateVersion::first ? 0.0f : info.defaultValue;
}
