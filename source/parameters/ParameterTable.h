#pragma once

#include "FilterMode.h"

#include <juce_core/juce_core.h>

#include <iterator>

// Hosts have always shown the float parameters with two decimals, cut to the room they
// offer (the framework's own default would now show seven); typed text is read as a
// plain number.
namespace ParameterText
{
    juce::String twoDecimals (float value, int maximumLength);
    float plainNumber (const juce::String& text);
}

enum class ParameterClass
{
    floatingPoint, // juce::AudioParameterFloat
    integer        // juce::AudioParameterInt
};

// What the signal chain makes of a parameter's value.
enum class ChainUnit
{
    percent,   // divided by 100
    decibels,  // turned into a gain once per block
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

struct ParameterInfo
{
    const char* id;
    const char* name;
    ParameterClass parameterClass;
    float start, end, interval, skew;
    bool symmetricSkew;
    float defaultValue;
    ChainUnit unit;
    // Null for the integers, which keep the framework's whole numbers.
    juce::String (*valueToText) (float value, int maximumLength);
    float (*textToValue) (const juce::String& text);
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
        filterMode
    };
}

// Every parameter in index order. VST2 hosts know the parameters by this index and saved
// projects by the ID: rows are never reordered, and IDs never change.
inline constexpr ParameterInfo parameterTable[] {
    { "mix", "Mix", ParameterClass::floatingPoint, 0.0f, 100.0f, 0.0f, 1.0f, false, 50.0f, ChainUnit::percent,
      ParameterText::twoDecimals, ParameterText::plainNumber },
    { "gainin", "Gain in", ParameterClass::floatingPoint, -50.0f, 50.0f, 0.0f, 0.5f, true, 0.0f, ChainUnit::decibels,
      ParameterText::twoDecimals, ParameterText::plainNumber },
    { "gainout", "Gain out", ParameterClass::floatingPoint, -50.0f, 50.0f, 0.0f, 0.5f, true, 0.0f, ChainUnit::decibels,
      ParameterText::twoDecimals, ParameterText::plainNumber },
    { "drive", "Drive", ParameterClass::floatingPoint, 0.0f, 50.0f, 0.0f, 0.5f, false, 0.0f, ChainUnit::decibels,
      ParameterText::twoDecimals, ParameterText::plainNumber },
    { "drive2", "Drive 2", ParameterClass::floatingPoint, 0.0f, 50.0f, 0.0f, 0.5f, false, 0.0f, ChainUnit::decibels,
      ParameterText::twoDecimals, ParameterText::plainNumber },
    { "tone", "Tone", ParameterClass::integer, 0.0f, 20000.0f, 1.0f, 1.0f, false, 20.0f, ChainUnit::hertz,
      nullptr, nullptr },
    { "tonepost", "Tone Post", ParameterClass::integer, 1.0f, 20000.0f, 1.0f, 1.0f, false, 20000.0f, ChainUnit::hertz,
      nullptr, nullptr },
    { "symmetry", "Symmetry", ParameterClass::floatingPoint, 0.0f, 100.0f, 0.0f, 1.0f, false, 50.0f, ChainUnit::percent,
      ParameterText::twoDecimals, ParameterText::plainNumber },
    { "filtermode", "Filter Mode", ParameterClass::integer, 0.0f, 2.0f, 1.0f, 1.0f, false, 0.0f, ChainUnit::modeNumber,
      nullptr, nullptr },
};

inline constexpr int numParameters = (int) std::size (parameterTable);

static_assert (numParameters == ParameterIndex::filterMode + 1);

static_assert (numFilterModes == (int) parameterTable[ParameterIndex::filterMode].end + 1);
