#include "StandaloneCommandLine.h"

#include "CommandLinePath.h"

const char* const standaloneUsage = "usage: krellform [--state FILE] [--quality legacy|high] [--settings FILE]\n"
                                    "\n"
                                    "Plays audio input live through Krellform.\n"
                                    "\n"
                                    "  --state FILE     start with the sound saved in FILE (a state saved from this\n"
                                    "                   window, by krellform-render --save-state, or by a host)\n"
                                    "  --quality legacy|high\n"
                                    "                   play in this quality (after --state): legacy, the sound\n"
                                    "                   it always had, or high, its drives anti-aliased, a little\n"
                                    "                   later; kept with the last sound\n"
                                    "  --settings FILE  keep the audio set-up and the last sound in FILE instead of\n"
                                    "                   the user's settings file\n"
                                    "  --version        print the version and exit\n"
                                    "  --help           print this text and exit\n"
                                    "\n"
                                    "In filter modes 1 and 2 the sound depends slightly on the block size: the\n"
                                    "window shows the device's (\"blocks of N frames\"), and krellform-render\n"
                                    "--block N renders a take played at it bit for bit.\n";

ParsedCommandLine parseStandaloneCommandLine (const juce::StringArray& arguments)
{
    ParsedCommandLine parsed;
    auto& options = parsed.options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        const auto fileAfter = [&]() -> std::optional<juce::File> {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty())
            {
                parsed.error = argument + " expects a file name";
                return std::nullopt;
            }

            return fileFromCommandLine (arguments[++i], parsed.error);
        };

        if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--version")
            options.showVersion = true;
        else if (argument == "--state")
            options.stateFile = fileAfter();
        else if (argument == "--settings")
            options.settingsFile = fileAfter();
        else if (argument == "--quality")
        {
            const auto value = i + 1 < arguments.size() ? arguments[++i] : juce::String();

            if (value == "legacy" || value == "high")
                options.quality = value == "high" ? Quality::high : Quality::legacy;
            else
                parsed.error = "--quality expects legacy or high";
        }
        else
            parsed.error = "unknown argument '" + argument + "'";

        if (parsed.error.isNotEmpty())
            return parsed;
    }

    return parsed;
}
