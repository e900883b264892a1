#include "RenderOptions.h"

#include "CommandLinePath.h"
#include "RenderError.h"

#include <sys/stat.h>

const char* const renderUsage =
    "Usage: krellform-render [options] [INPUT] OUTPUT.wav\n"
    "\n"
    "Renders INPUT (WAV or AIFF) through the Krellform plug-in into OUTPUT (WAV, same\n"
    "channel count and sample rate). Without INPUT it renders a demonstration signal\n"
    "into OUTPUT, which must not exist yet. The outputs (OUTPUT, --save-state, --plot)\n"
    "appear together when the run succeeds, or not at all.\n"
    "\n"
    "Options:\n"
    "  --plugin PATH       plug-in to host: a .vst3 bundle, a VST2 .so, a .lv2 bundle\n"
    "                      or a .clap module;\n"
    "                      exactly that one, whatever else is installed. Without it,\n"
    "                      the first Krellform.vst3 found: the one installed with\n"
    "                      this tool (lib/vst3 beside the bin folder that really\n"
    "                      holds it, links followed), then the user's ~/.vst3, then\n"
    "                      the system's /usr/local/lib/vst3, then /usr/lib/vst3\n"
    "  --set ID=VALUE      set a parameter in its own units, e.g. --set drive=12\n"
    "  --state FILE        load a state saved by --save-state through any of the\n"
    "                      plug-in's formats, or its bare state block, before --set\n"
    "  --save-state FILE   write the plug-in's state block after rendering (after\n"
    "                      --state and --set without INPUT and OUTPUT)\n"
    "  --quality legacy|high\n"
    "                      the plug-in's quality (after --state): legacy, the sound\n"
    "                      it always had, or high, its drives anti-aliased; either\n"
    "                      way the output lines up with the input, whatever\n"
    "                      latency the plug-in reports\n"
    "  --format 16|24|float\n"
    "                      output samples: 16- or 24-bit integer (default 24),\n"
    "                      rounded to the nearest step, or 32-bit float\n"
    "  --dither            add TPDF dither before rounding to 16 or 24 bits\n"
    "                      (default: off, so that integer input at as many bits\n"
    "                      or fewer comes back exactly from a unity render)\n"
    "  --block N           samples per processing block (default 512)\n"
    "  --plot FILE.png     draw what the settings do into a 1200 x 800 PNG: the\n"
    "                      transfer curve of a 1 kHz tone from -60 to +6 dBFS and the\n"
    "                      response at -40 dBFS, measured through the plug-in, and the\n"
    "                      harmonics and aliases of a 5 kHz tone; with a render, also\n"
    "                      the spectra of its input and output. Without\n"
    "                      INPUT and OUTPUT it renders nothing\n"
    "  --info              print the plug-in's identity and its parameters as the\n"
    "                      render uses them (after --state and --set); without\n"
    "                      INPUT and OUTPUT it renders nothing\n"
    "  --help              print this text\n"
    "  --version           print the tool's version\n";

namespace
{
    constexpr int largestBlockSize = 65536;

    juce::File fileFromArgument (const juce::String& argument)
    {
        juce::String problem;

        if (const auto file = fileFromCommandLine (argument, problem))
            return *file;

        throw renderFailed (problem.toStdString());
    }

    bool existsAsRegularFile (const juce::File& file)
    {
        struct stat info = {};
        return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }

    ParameterSetting parseSetting (const juce::String& argument)
    {
        const auto id = argument.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto value = argument.fromFirstOccurrenceOf ("=", false, false).trim();

        if (!argument.contains ("=") || id.isEmpty() || value.isEmpty())
            throw badCommandLine ("--set expects ID=VALUE, got '" + argument.toStdString() + "'");

        return { id, value };
    }

    OutputFormat parseFormat (const juce::String& argument)
    {
        if (argument == "16")
            return OutputFormat::pcm16;

        if (argument == "24")
            return OutputFormat::pcm24;

        if (argument == "float")
            return OutputFormat::float32;

        throw badCommandLine ("unknown output format '" + argument.toStdString() + "' (use 16, 24 or float)");
    }

    Quality parseQuality (const juce::String& argument)
    {
        if (argument == "legacy")
            return Quality::legacy;

        if (argument == "high")
            return Quality::high;

        throw badCommandLine ("unknown quality '" + argument.toStdString() + "' (use legacy or high)");
    }

    int parseBlockSize (const juce::String& argument)
    {
        const auto size = argument.getLargeIntValue();

        if (!argument.containsOnly ("0123456789") || size < 1 || size > largestBlockSize)
            throw badCommandLine ("block size '" + argument.toStdString() + "' is not a whole number from 1 to "
                                  + std::to_string (largestBlockSize));

        return static_cast<int> (size);
    }
}

RenderOptions parseRenderOptions (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        const auto valueOf = [&]() -> juce::String {
            if (i + 1 >= arguments.size())
                throw badCommandLine (argument.toStdString() + " needs a value");

            return arguments[++i];
        };

        if (argument == "--help" || argument == "-h")
            options.showHelp = true;
        else if (argument == "--version")
            options.showVersion = true;
        else if (argument == "--info")
            options.showInfo = true;
        else if (argument == "--plugin")
            options.pluginFile = fileFromArgument (valueOf());
        else if (argument == "--set")
            options.settings.push_back (parseSetting (valueOf()));
        else if (argument == "--state")
            options.stateFile = fileFromArgument (valueOf());
        else if (argument == "--save-state")
            options.saveStateFile = fileFromArgument (valueOf());
        else if (argument == "--plot")
            options.plotFile = fileFromArgument (valueOf());
        else if (argument == "--quality")
            options.quality = parseQuality (valueOf());
        else if (argument == "--format")
            options.format = parseFormat (valueOf());
        else if (argument == "--dither")
            options.dither = true;
        else if (argument == "--block")
            options.blockSize = parseBlockSize (valueOf());
        else if (argument.startsWith ("-"))
            throw badCommandLine ("unknown option '" + argument.toStdString() + "' (see --help)");
        else
            positional.add (argument);
    }

    if (options.showHelp || options.showVersion)
        return options;

    // Float output keeps every sample as the plug-in made it: there is nothing to dither.
    if (options.dither && options.format == OutputFormat::float32)
        throw badCommandLine ("--dither is for integer output: give --format 16 or 24");

    if ((options.showInfo || options.plotFile || options.saveStateFile) && positional.isEmpty())
        return options;

    if (options.showInfo && positional.size() == 1)
        throw badCommandLine ("--info renders only from an input file: give INPUT and OUTPUT, or neither");

    if (positional.isEmpty())
        throw badCommandLine ("no output file given (see --help)");

    if (positional.size() > 2)
        throw badCommandLine ("too many files: '" + positional[2].toStdString() + "' (see --help)");

    options.outputFile = fileFromArgument (positional[positional.size() - 1]);

    if (positional.size() == 2)
        options.inputFile = fileFromArgument (positional[0]);
    // One name alone is most often a recording whose output name was forgotten.
    else if (existsAsRegularFile (options.outputFile))
        throw badCommandLine ("refusing to replace " + options.outputFile.getFullPathName().toStdString()
                              + " with the demonstration signal. To render it: krellform-render [options] "
                              + positional[0].toStdString()
                              + " OUTPUT.wav; for the demonstration, name a file that does not exist yet:"
                                " krellform-render [options] NEW.wav");

    return options;
}
