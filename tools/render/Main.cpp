// krellform-render: renders audio through the Krellform plug-in, hosted as a DAW hosts
// it. See renderUsage for the command line.

#include "ChannelPairs.h"
#include "DefaultPlugin.h"
#include "DemonstrationSignal.h"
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
#include "SavedState.h"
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

    // The plug-in as the run asks for it: the state file's block, the quality, then each
    // --set in turn.
    void configure (HostedPlugin& plugin, const ParameterRanges& ranges, const std::optional<juce::MemoryBlock>& processorBlock,
                    const RenderOptions& options)
    {
        if (processorBlock)
            plugin.loadProcessorBlock (*processorBlock);

        if (options.quality)
            plugin.loadProcessorBlock (withQuality (processorBlockIn (plugin.saveState(), juce::File (plugin.getDescription().fileOrIdentifier)),
                                                    *options.quality));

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

    // The outputs beside the audio, staged before any work so that one that cannot be
    // written stops the run before it renders.
    struct OtherOutputs
    {
        std::optional<StagedFile> state;
        std::optional<SettingsPlot> plot;
    };

    // The plug-in released, as a render leaves it: its state, then the plot measured at
    // this rate, with the render's spectra if there was one.
    void writeOtherOutputs (HostedPlugin& plugin, OtherOutputs& outputs, double sampleRate, const RenderOptions& options,
                            const RenderSpectra* spectra)
    {
        if (outputs.state)
            writeStateFile (*outputs.state, plugin.saveState());

        if (outputs.plot)
            outputs.plot->draw (plugin, sampleRate, options.blockSize, spectra);
    }

    // Every output of the run appears at once, or none does.
    void commitOutputs (OutputFile* audio, OtherOutputs& outputs)
    {
        std::vector<StagedFile*> staged;

        if (audio != nullptr)
            staged.push_back (&audio->getStaged());

        if (outputs.state)
            staged.push_back (&*outputs.state);

        if (outputs.plot)
            staged.push_back (&outputs.plot->getStaged());

        StagedFile::commitTogether (staged);
    }

    void describeOtherOutputs (const OtherOutputs& outputs, const RenderOptions& options, std::ostream& messages)
    {
        if (outputs.state)
            messages << "Wrote " << options.saveStateFile->getFullPathName() << " (the plug-in's state)" << std::endl;

        if (outputs.plot)
            messages << outputs.plot->describe() << std::endl;
    }

    // No input and output: at most the state and the plot, measured at the rate plug-ins
    // are created at.
    int writeWithoutRendering (HostedPlugin& plugin, OtherOutputs& outputs, const RenderOptions& options,
                               std::ostream& messages)
    {
        plugin.release();
        writeOtherOutputs (plugin, outputs, creationSampleRate, options, nullptr);
        commitOutputs (nullptr, outputs);
        describeOtherOutputs (outputs, options, messages);
        return 0;
    }

    // The first instance gives the saved state and the plot; all of them render.
    int renderToOutput (HostedPlugin& plugin, ChannelPairs& instances, SignalSource& source, OtherOutputs& outputs,
                        const RenderOptions& options, std::ostream& messages)
    {
        OutputFile output (options.outputFile, options.format, options.dither, source.getSampleRate(),
                           source.getNumChannels(), source.getLengthInFrames());
        RenderProgress progress (std::cerr, isatty (STDERR_FILENO) != 0, source.getLengthInFrames(), source.getSampleRate());
        std::optional<RenderSpectra> spectra;

        if (outputs.plot)
            spectra.emplace (source.getSampleRate());

        render (instances, source, output, options.blockSize, progress, spectra ? &*spectra : nullptr);
        output.finish();
        instances.release();

        // After the render, whose sound the plot must not change.
        writeOtherOutputs (plugin, outputs, source.getSampleRate(), options, spectra ? &*spectra : nullptr);
        commitOutputs (&output, outputs);
        messages << describeOutput (options, source) << (options.inputFile ? "" : " from the demonstration signal")
                 << std::endl;
        describeOtherOutputs (outputs, options, messages);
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

        // An output on the standard output must not get the tool's messages mixed in.
        auto& messages = anyOutputWritesWhere (options, STDOUT_FILENO) ? std::cerr : std::cout;

        const auto processorBlock = options.stateFile ? std::optional (readStateFile (*options.stateFile)) : std::nullopt;

        const auto pluginFile = options.pluginFile ? *options.pluginFile : findDefaultPlugin();
        HostedPlugin plugin (pluginFile, creationSampleRate, options.blockSize, removedOnInterrupt());
        const auto ranges = readParameterRanges (plugin.getInstance());
        OtherOutputs outputs;

        if (options.plotFile)
            outputs.plot.emplace (*options.plotFile);

        if (options.saveStateFile)
            outputs.state.emplace (*options.saveStateFile);

        if (options.outputFile == juce::File())
        {
            plugin.prepare (2, creationSampleRate, options.blockSize);
            setUp (plugin, ranges, processorBlock, options, messages);
            return writeWithoutRendering (plugin, outputs, options, messages);
        }

        const auto source = options.inputFile ? openInputFile (*options.inputFile, std::cerr) : makeDemonstrationSignal();

        if (outputs.plot)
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
        return renderToOutput (plugin, instances, *source, outputs, options, messages);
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
        // Anything else (memory that ran out, a plug-in's own exception) too, once the
        // unwinding has removed what the run staged.
        catch (const std::exception& error)
        {
            return reported (renderFailed (error.what()));
        }
    }();

    juce::Logger::setCurrentLogger (nullptr);
    return exitCode;
}
