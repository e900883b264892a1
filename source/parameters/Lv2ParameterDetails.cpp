#include "Lv2ParameterDetails.h"

#include "ParameterTable.h"

namespace
{
    // The LV2 units vocabulary's name for what the number counts; null for the mode number.
    const char* lv2UnitOf (ChainUnit unit)
    {
        switch (unit)
        {
            case ChainUnit::percent:
                return "units:pc";
            case ChainUnit::decibels:
                return "units:db";
            case ChainUnit::hertz:
                return "units:hz";
            case ChainUnit::modeNumber:
                break;
        }

        return nullptr;
    }
}

juce::String krellformLv2ParameterDetails (const juce::AudioProcessorParameter& parameter)
{
    const auto index = parameter.getParameterIndex();

    if (!juce::isPositiveAndBelow (index, numParameters))
        return {};

    if (const auto* unit = lv2UnitOf (parameterTable[index].unit))
        return juce::String (" ;\n\tunits:unit ") + unit;

    // Every value the mode takes, by name. lv2:enumeration would say so too, but it is a
    // port property, and the parameters are no ports (lv2_validate refuses it on them).
    juce::String choices (" ;\n\tlv2:scalePoint ");

    for (const auto& [mode, name] : filterModes)
        choices << (mode == filterModes[0].mode ? "" : " , ") << "[\n\t\trdfs:label \"" << name << "\" ;\n\t\trdf:value "
                << parameterValueOf (mode) << " ;\n\t]";

    return choices;
}
