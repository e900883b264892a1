#include "ParameterUnits.h"

#include "KrellformIdentity.h"
#include "NearestNeighbour.h"
#include "ParameterTable.h"
#include "RenderError.h"
#include "SavedState.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <limits>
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

        if (end != utf8.c_str() + utf8.size() || !std::isfinite (number))
            return std::nullopt;

        return number;
    }

    std::string quoted (const juce::String& text)
    {
        return "'" + text.toStdString() + "'";
    }

    bool isVst2 (juce::AudioPluginInstance& plugin)
    {
        return plugin.getPluginDescription().pluginFormatName == "VST";
    }

    bool isLv2 (juce::AudioPluginInstance& plugin)
    {
        return plugin.getPluginDescription().pluginFormatName == "LV2";
    }

    // As many digits as the double holds: the plug-in reads the text back to the same number.
    juce::String exactText (double value)
    {
        std::ostringstream text;
        text << std::setprecision (17) << value;
        return text.str();
    }

    // A VST2 host has no text-to-value request of its own (the framework's VST2 host reads
    // the text as a normalised value), so the plug-in is asked directly: the VST 2.4 effect
    // record starts with its magic and its request function, and request 27 sets a
    // parameter from text.
    struct Vst2EffectRecord
    {
        std::int32_t magic;
        std::intptr_t (*dispatcher) (Vst2EffectRecord*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
    };

    constexpr std::int32_t setParameterFromText = 27;

    void setThroughVst2 (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter, const juce::String& text)
    {
        struct FindEffect : juce::ExtensionsVisitor
        {
            void visitVSTClient (const VSTClient& client) override
            {
                effect = reinterpret_cast<Vst2EffectRecord*> (client.getAEffectPtr());
            }

            Vst2EffectRecord* effect = nullptr;
        } visitor;

        plugin.getExtensions (visitor);
        auto utf8 = text.toStdString();

        if (visitor.effect != nullptr)
            visitor.effect->dispatcher (visitor.effect, setParameterFromText, parameter.getParameterIndex(), 0, utf8.data(), 0.0f);
    }
}

// The conversion rounds twice (to the normalised float, then back to the stored float),
// which can land a few steps of the normalised float away from the nearest value the
// parameter holds; the neighbours within that reach are tried, read back exactly from
// the state. Formats whose state follows only after a processed block (LV2) keep the
// converted value.
constexpr int neighboursTried = 3;

void moveToNearestHeldValue (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter,
                             const juce::String& id, double wanted)
{
    const auto distanceAt = [&] (float normalised) {
        parameter.setValue (normalised);
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        const auto held = settingIn (state, id);
        return held ? std::abs (*held - wanted) : std::numeric_limits<double>::infinity();
    };

    parameter.setValue (nearestAmongNeighbours (parameter.getValue(), neighboursTried, distanceAt));
}

// The LV2 host sends an integer parameter's value cut to the whole number it shows, and
// the conversion can leave it just below the number wanted (7 Hz became 6): it is moved up
// by the normalised float's smallest steps until it shows that number.
void moveUpToWholeNumber (juce::AudioProcessorParameter& parameter, double wanted)
{
    for (int step = 0; step < neighboursTried; ++step)
    {
        const auto shown = parseNumber (parameter.getCurrentValueAsText());

        if (!shown || *shown >= wanted)
            return;

        parameter.setValue (std::nextafter (parameter.getValue(), 1.0f));
    }
}

std::optional<double> shownAt (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.setValue (normalisedValue);
    return parseNumber (parameter.getCurrentValueAsText());
}

ParameterRanges readParameterRanges (juce::AudioPluginInstance& plugin)
{
    ParameterRanges ranges;
    const auto lv2 = isLv2 (plugin);

    for (auto* parameter : plugin.getParameters())
    {
        const auto value = parameter->getValue();
        const auto start = shownAt (*parameter, 0.0f);
        const auto end = shownAt (*parameter, 1.0f);
        // VST2 and VST3 hosts are not told which parameters are stepped, but the plug-in
        // shows decimals for all others. The LV2 host writes its own texts, with no
        // decimals for whole values, and knows only what the bundle declares.
        const auto wholeNumbers = lv2 ? parameter->isDiscrete()
                                      : !parameter->getCurrentValueAsText().containsAnyOf (".eE");
        parameter->setValue (value);

        if (start && end)
            ranges.push_back (ParameterRange { *start, *end, wholeNumbers });
        else
            ranges.push_back (std::nullopt);
    }

    return ranges;
}

std::string formatNumber (double value)
{
    std::ostringstream text;
    text << std::setprecision (10) << value;
    return text.str();
}

juce::String parameterKey (juce::AudioProcessorParameter& parameter)
{
    const auto index = parameter.getParameterIndex();
    const auto name = parameter.getName (1024);

    if (juce::isPositiveAndBelow (index, numParameters) && name == parameterTable[index].name)
        return parameterTable[index].id;

    return name.toLowerCase().removeCharacters (" ");
}

namespace
{
    // This plug-in's row for the parameter, found by name: the LV2 host lists the
    // parameters in another order. Null for another plug-in's.
    const ParameterInfo* ownRowOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter)
    {
        if (plugin.getPluginDescription().name != KRELLFORM_PRODUCT_NAME)
            return nullptr;

        for (const auto& row : parameterTable)
            if (parameter.getName (1024) == row.name)
                return &row;

        return nullptr;
    }
}

juce::String unitOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter)
{
    if (const auto* row = ownRowOf (plugin, parameter))
        return unitSymbolOf (row->unit);

    return parameter.getLabel().trim();
}

juce::StringArray choiceNamesOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter)
{
    juce::StringArray names;
    const auto* row = ownRowOf (plugin, parameter);

    if (row != nullptr && row->unit == ChainUnit::modeNumber)
        for (const auto& mode : filterModes)
            names.add (mode.name);

    return names;
}

juce::String shownValueOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter& parameter)
{
    const auto text = parameter.getCurrentValueAsText();
    const auto names = choiceNamesOf (plugin, parameter);

    if (!names.isEmpty())
    {
        const auto number = parseNumber (text);
        const auto choice = number ? static_cast<int> (*number) : -1;
        return juce::isPositiveAndBelow (choice, names.size()) && *number == choice ? text + " (" + names[choice] + ")" : text;
    }

    const auto unit = unitOf (plugin, parameter);
    return unit.isEmpty() ? text : text + " " + unit;
}

void setParameterInOwnUnits (juce::AudioPluginInstance& plugin, const ParameterRanges& ranges, const juce::String& id,
                             const juce::String& value)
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

    if (!number)
        throw badCommandLine ("value " + quoted (value) + " for " + quoted (id) + " is not a number");

    const auto& range = ranges.at (static_cast<size_t> (parameter->getParameterIndex()));

    if (!range)
        throw badCommandLine ("parameter " + quoted (id) + " does not show numeric values, so it cannot be set to "
                              + quoted (value));

    const auto lowest = std::min (range->start, range->end);
    const auto highest = std::max (range->start, range->end);

    if (*number < lowest || *number > highest)
        throw badCommandLine ("value " + quoted (value) + " for " + quoted (id) + " is outside its range "
                              + formatNumber (lowest) + " to " + formatNumber (highest));

    if (range->wholeNumbers && *number != std::round (*number))
        throw badCommandLine ("value " + quoted (value) + " is not one " + quoted (id) + " can take (it takes whole numbers)");

    if (isVst2 (plugin))
        setThroughVst2 (plugin, *parameter, exactText (*number));
    else
        parameter->setValue (parameter->getValueForText (exactText (*number)));

    if (isLv2 (plugin) && range->wholeNumbers)
        moveUpToWholeNumber (*parameter, *number);
    else
        moveToNearestHeldValue (plugin, *parameter, id, *number);
}
