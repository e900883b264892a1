#include "PluginInfo.h"

#include "ParameterUnits.h"

#include <iomanip>

namespace
{
    void printIdentity (const juce::PluginDescription& description, std::ostream& out)
    {
        const auto line = [&] (const char* label, const juce::String& value) {
            out << std::left << std::setw (14) << label << value << '\n';
        };

        line ("Name:", description.name);
        line ("Vendor:", description.manufacturerName);
        line ("Version:", description.version);
        line ("Format:", description.pluginFormatName);
        line ("Category:", description.category);
        line ("Unique ID:", juce::String::toHexString (description.uniqueId));
        line ("Channels:", juce::String (description.numInputChannels) + " in, "
                               + juce::String (description.numOutputChannels) + " out");
        line ("File:", description.fileOrIdentifier);
    }

    std::string shownRange (juce::AudioPluginInstance& instance, juce::AudioProcessorParameter& parameter,
                            const std::optional<ParameterRange>& range)
    {
        if (!range)
            return "(not numeric)";

        const auto unit = unitOf (instance, parameter);
        return formatNumber (range->start) + " to " + formatNumber (range->end)
               + (unit.isEmpty() ? "" : " " + unit.toStdString());
    }

    // The choices a named parameter's numbers stand for, below the table, as --set takes numbers.
    void printChoices (juce::AudioPluginInstance& instance, std::ostream& out)
    {
        for (auto* parameter : instance.getParameters())
        {
            const auto names = choiceNamesOf (instance, *parameter);

            if (names.isEmpty())
                continue;

            out << '\n';
            out << parameterKey (*parameter) << ":";

            for (int choice = 0; choice < names.size(); ++choice)
                out << (choice == 0 ? " " : ", ") << choice << " " << names[choice];

            out << '\n';
        }
    }

    void printParameters (juce::AudioPluginInstance& instance, const ParameterRanges& ranges, std::ostream& out)
    {
        out << "\nParameters:\n";
        out << std::left << std::setw (7) << "Index" << std::setw (13) << "ID" << std::setw (14) << "Name"
            << std::setw (20) << "Range"
            << "Value\n";

        for (auto* parameter : instance.getParameters())
        {
            const auto range = shownRange (instance, *parameter, ranges.at (static_cast<size_t> (parameter->getParameterIndex())));

            out << std::left << std::setw (7) << parameter->getParameterIndex()
                << std::setw (13) << parameterKey (*parameter)
                << std::setw (14) << parameter->getName (1024)
                << std::setw (20) << range
                << shownValueOf (instance, *parameter) << '\n';
        }

        printChoices (instance, out);
    }
}

void printPluginInfo (HostedPlugin& plugin, const ParameterRanges& ranges, std::ostream& out)
{
    printIdentity (plugin.getDescription(), out);
    printParameters (plugin.getInstance(), ranges, out);
}
