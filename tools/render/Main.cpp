// krellform-render: renders audio through the Krellform plug-in, hosted as a DAW hosts
// it. See renderUsage for the command line.

#include "ChannelPairs.h"
#include "DefaultPlugin.h"
#include "DemonstrationSignal.h"
#include "FileIdentity.h"
#include "HostedPlugin.h"
#include "HostingError.h"
#include "InputFile.h"
#include "InterruptCleanup.h"
#include "KrellformIdentity.h"
#include "NoDisplay.h"
#include "OutputClashes.h"
#include "OutputFile.h"
#include "ParameterUnits.h"
#include "PluginInfo.h"
#include "Render.h"
#include "RenderError.h"
#include "RenderOptions.h"
#include "RenderProgress.h"
#include "SettingsPlot.h"
#include "StateFile.h"

#include <iostream>
#include <sstream>
#include <unistd.h>

namespace
{
    // The hosting classes log their progress through the framework's logger; on the command
    // line that is noise around the tool's own messages.
    class SilentLogger : public juce::Logger
    {
        void logMessage (const juce::String&) override
        {
        }
    };

    // Plug-ins are created at this rate before the input's own rate is known.
    constexpr double creationSampleRate = 48000.0;

    // The LV2 host's scratch folder goes too when the run is interrupted.
    HostingOptions removedOnInterrupt()
    {
        HostingOptions options;
        options.scratchFolderMade = [] (const juce::File& folder) {
            registerUnfinishedFile (folder.getFullPathName().toRawUTF8());
        };
        options.scratchFolderRemoved = [] (const juce::File& folder) {
            forgetUnfinishedFile (folder.getFullPathName().toRawUTF8());
        };
        return options;
    }

    std::string describeOutput (const RenderOptions& options, const SignalSource& source)
    {
        std::ostringstream text;
        text << "Wrote " << options.outputFile.getFullPathName() << " ("
             << juce::String (static_cast<double> (source.getLengthInFrames()) / source.getSampleRate(), 2) << " s, "
             << source.getNumChannels() << (source.getNumChannels() == 1 ? " channel, " : " channels, ")
             << source.getSampleRate() << " Hz, " << bitsPerSample (options.format)
             << (options.format == OutputFormat::float32 ? "-bit float" : "-bit") << (options.dither ? ", dithered" : "")
             << ")";
        return text.str();
    }

    int reported (const RenderError& error)
    {
        std::cerr << "krellform-render: " << error.what() << std::endl;
        return error.exitCode();
    }

    // The plug-in as the run asks for it: the state file's block, then each --set in turn.
    void configure (HostedPlugin& plugin, const ParameterRanges& ranges, const std::optional<juce::MemoryBlock>& processorBlock,
                    const RenderOptions& options)
    {
        if (processorBlock)
            plugin.loadProcessorBlock (*processorBlock);

        for (const auto& setting : options.settings)
            setParameterInOwnUnits (plugin.getInstance(), ranges, setting.id, setting.value);
    }

    // The first instance configured; --info shows the outcome.
    void setUp (HostedPlugin& plugin, const ParameterRanges& ranges, const std::optional<juce::MemoryBlock>& processorBlock,
                const RenderOptions& options, std::ostream& messages)
    {
        configure (plugin, ranges, processorBlock, options);

        if (options.showInfo)
            printPluginInfo (plugin, ranges, messages);
    }

    // No input and output: at most the plot, measured at the rate plug-ins are created at.
    int plotWithoutRendering (HostedPlugin& plugin, std::optional<SettingsPlot>& plot, const RenderOptions& options,
                              std::ostream& messages)
    {
        if (plot)
        {
            plugin.release();
            plot->draw (plugin, creationSampleRate, options.blockSize, nullptr);
            plot->commit();
            messages << plot->describe() << std::endl;
        }

        return 0;
    }

    // The first instance gives the saved state and the plot; all of them render.
    int renderToOutput (HostedPlugin& plugin, ChannelPairs& instances, SignalSource& source, std::optional<SettingsPlot>& plot,
                        const RenderOptions& options, std::ostream& messages)
    {
        std::optional<StagedFile> stateOutput;

        if (options.saveStateFile)
            stateOutput.emplace (*options.saveStateFile);

        OutputFile output (options.outputFile, options.format, options.dither, source.getSampleRate(),
                           source.getNumChannels(), source.getLengthInFrames());
        RenderProgress progress (std::cerr, isatty (STDERR_FILENO) != 0, source.getLengthInFrames(), source.getSampleRate());
        std::optional<RenderSpectra> spectra;

        if (plot)
            spectra.emplace (source.getSampleRate());

        render (instances, source, output, options.blockSize, progress, spectra ? &*spectra : nullptr);
        instances.release();

        if (stateOutput)
            writeStateFile (*stateOutput, plugin.saveState());

        // After the render, whose sound it must not change.
        if (plot)
        {
            plot->draw (plugin, source.getSampleRate(), options.blockSize, &*spectra);
            plot->commit();
        }

        output.commit();
        messages << describeOutput (options, source) << (options.inputFile ? "" : " from the demonstration signal")
                 << std::endl;

        if (plot)
            messages << plot->describe() << std::endl;

        return 0;
    }

    int run (const RenderOptions& options)
    {
        if (options.showHelp)
        {
            std::cout << renderUsage;
            return 0;
        }

        if (options.showVersion)
        {
            std::cout << "krellform-render (" KRELLFORM_PRODUCT_NAME ") " KRELLFORM_VERSION_TEXT "\n";
            return 0;
        }

        refuseClashingFiles (options);

        // Audio written to the standard output must not get the tool's messages mixed in.
        const auto audioOnStandardOutput = writesWhere (options.outputFile, STDOUT_FILENO)
                                           || (options.saveStateFile && writesWhere (*options.saveStateFile, STDOUT_FILENO));
        auto& messages = audioOnStandardOutput ? std::cerr : std::cout;

        const auto processorBlock = options.stateFile ? std::optional (readStateFile (*options.stateFile)) : std::nullopt;

        const auto pluginFile = options.pluginFile ? *options.pluginFile : findDefaultPlugin();
        HostedPlugin plugin (pluginFile, creationSampleRate, options.blockSize, removedOnInterrupt());
        const auto ranges = readParameterRanges (plugin.getInstance());
        // Staged first, so that a plot that cannot be written stops the run before it renders.
        std::optional<SettingsPlot> plot;

        if (options.plotFile)
            plot.emplace (*options.plotFile);

        if (options.outputFile == juce::File())
        {
            plugin.prepare (2, creationSampleRate, options.blockSize);
            setUp (plugin, ranges, processorBlock, options, messages);
            return plotWithoutRendering (plugin, plot, options, messages);
        }

        const auto source = options.inputFile ? openInputFile (*options.inputFile, std::cerr) : makeDemonstrationSignal();

        if (plot)
            SettingsPlot::requireSampleRate (source->getSampleRate());

        plugin.prepare (std::min (source->getNumChannels(), ChannelPairs::channelsPerInstance), source->getSampleRate(),
                        options.blockSize);
        setUp (plugin, ranges, processorBlock, options, messages);
        ChannelPairs instances (plugin, source->getNumChannels(), [&] (int numChannels) {
            auto another = std::make_unique<HostedPlugin> (pluginFile, creationSampleRate, options.blockSize, removedOnInterrupt());
            another->prepare (numChannels, source->getSampleRate(), options.blockSize);
            configure (*another, readParameterRanges (another->getInstance()), processorBlock, options);
            return another;
        });
        return renderToOutput (plugin, instances, *source, plot, options, messages);
    }
}

int main (int argc, char* argv[])
{
    stayAwayFromDisplays();
    removeUnfinishedFilesOnInterrupt();
    juce::ScopedJuceInitialiser_GUI framework;
    SilentLogger silentLogger;
    juce::Logger::setCurrentLogger (&silentLogger);
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto exitCode = [&] {
        try
        {
            return run (parseRenderOptions (arguments));
        }
        catch (const RenderError& error)
        {
            return reported (error);
        }
        // A plug-in or state the hosting code refuses fails the run like any other file.
        catch (const HostingError& error)
        {
            return reported (renderFailed (error.what()));
        }
    }();

    juce::Logger::setCurrentLogger (nullptr);
    return exitCode;
}
