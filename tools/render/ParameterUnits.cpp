#include "ParameterUnits.h"

#include "RenderError.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace
{
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto number = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (number))
        return std::nullopt;

    return number;
}

std::string quoted (const juce::String& text)
{
    return "'" + text.toStdString() + "'";
}

// Shown values are rounded to a few decimals; a value within this share of the range
// from the one asked for is that value.
constexpr double matchTolerance = 1.0e-5;
}

ParameterUnits::ParameterUnits (juce::AudioProcessorParameter& parameterToRead)
    : parameter (parameterToRead)
{
}

std::optional<double> ParameterUnits::shownAt (float normalisedValue)
{
    parameter.setValue (normalisedValue);
    return parseNumber (parameter.getCurrentValueAsText());
}

std::optional<ParameterUnits::Range> ParameterUnits::getRange()
{
    const auto start = shownAt (0.0f);
    const auto end = shownAt (1.0f);

    if (! start || ! end)
        return std::nullopt;

    return Range { *start, *end };
}

float ParameterUnits::normalisedFor (double value, Range range)
{
    const auto rising = range.end >= range.start;
    const auto reading = [&] (float normalised) { return shownAt (normalised).value_or (range.start); };
    auto low = 0.0f;
    auto high = 1.0f;

    // Bisection down to neighbouring floats: at most a few dozen readings.
    for (;;)
    {
        const auto middle = low + (high - low) * 0.5f;

        if (middle <= low || middle >= high)
            break;

        const auto shown = reading (middle);

        if (shown == value)
            return middle;

        if ((shown < value) == rising)
            low = middle;
        else
            high = middle;
    }

    const auto distanceAt = [&] (float normalised) { return std::abs (reading (normalised) - value); };
    return distanceAt (low) <= distanceAt (high) ? low : high;
}

std::string formatNumber (double value)
{
    std::ostringstream text;
    text << std::setprecision (10) << value;
    return text.str();
}

juce::String parameterKey (juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (1024).toLowerCase().removeCharacters (" ");
}

void setParameterInOwnUnits (juce::AudioPluginInstance& plugin, const juce::String& id, const juce::String& value)
{
    juce::AudioProcessorParameter* parameter = nullptr;
    juce::StringArray known;

    for (auto* candidate : plugin.getParameters())
    {
        known.add (parameterKey (*candidate));

        if (parameterKey (*candidate) == id)
            parameter = candidate;
    }

    if (parameter == nullptr)
        throw badCommandLine ("unknown parameter ID " + quoted (id) + " (the plug-in has "
                              + known.joinIntoString (", ").toStdString() + ")");

    const auto number = parseNumber (value);

    if (! number)
        throw badCommandLine ("value " + quoted (value) + " for " + quoted (id) + " is not a number");

    ParameterUnits units (*parameter);
    const auto range = units.getRange();

    if (! range)
        throw badCommandLine ("parameter " + quoted (id) + " does not show numeric values, so it cannot be set to "
                              + quoted (value));

    const auto lowest = std::min (range->start, range->end);
    const auto highest = std::max (range->start, range->end);

    if (*number < lowest || *number > highest)
        throw badCommandLine ("value " + quoted (value) + " for " + quoted (id) + " is outside its range "
                              + formatNumber (lowest) + " to " + formatNumber (highest));

    // Reading the value back leaves the parameter at it.
    const auto reached = units.shownAt (units.normalisedFor (*number, *range)).value_or (range->start);

    if (std::abs (reached - *number) > matchTolerance * (highest - lowest))
        throw badCommandLine ("value " + quoted (value) + " is not one " + quoted (id) + " can take (nearest: "
                              + formatNumber (reached) + ")");
}
