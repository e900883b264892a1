#include "HostedPlugin.h"

#include "ClapPluginInstance.h"
#include "HostingError.h"
#include "SavedState.h"

#include <cstdlib>
#include <optional>

namespace
{
    std::string pathOf (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    bool isClapModule (const juce::File& file)
    {
        return file.hasFileExtension ("clap");
    }

    bool isLv2Bundle (const juce::File& file)
    {
        return file.isDirectory() && file.hasFileExtension ("lv2");
    }

    // The framework's LV2 host reads the folders of LV2_PATH as it starts (see
    // patches/juce/08-lv2-host-search-path.patch), and keeps the first plug-in it finds under a URI: shown
    // a folder that holds only the bundle named, it cannot take a copy installed elsewhere
    // under the same URI instead. It also writes the LV2 definitions it carries into a
    // temporary folder, here inside the scratch folder of this instance, so that it goes
    // with the instance (or with the caller's clean-up of an interrupted run).
    std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatForBundleAlone (const juce::File& bundle,
                                                                        const juce::File& scratchFolder)
    {
        const auto folderOfItsOwn = scratchFolder.getChildFile ("bundle");
        folderOfItsOwn.createDirectory();
        bundle.createSymbolicLink (folderOfItsOwn.getChildFile (bundle.getFileName()), true);

        const auto valueOf = [] (const char* name) {
            const auto* value = std::getenv (name);
            return value != nullptr ? std::optional<std::string> (value) : std::nullopt;
        };
        const auto restore = [] (const char* name, const std::optional<std::string>& value) {
            if (value)
                setenv (name, value->c_str(), 1);
            else
                unsetenv (name);
        };

        const auto searchBefore = valueOf ("LV2_PATH"), temporaryBefore = valueOf ("TMPDIR");
        setenv ("LV2_PATH", folderOfItsOwn.getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", scratchFolder.getFullPathName().toRawUTF8(), 1);
        auto format = std::make_unique<juce::LV2PluginFormat>();
        restore ("LV2_PATH", searchBefore);
        restore ("TMPDIR", temporaryBefore);
        return format;
    }

    // LV2 plug-ins are known by URI, not by file: the plug-ins the host knows are those of
    // the bundle.
    juce::PluginDescription describeLv2Bundle (juce::LV2PluginFormat& format, const juce::File& bundle,
                                               const juce::String& wantedUri)
    {
        for (const auto& uri : format.searchPathsForPlugins ({}, false, false))
        {
            if (wantedUri.isNotEmpty() && uri != wantedUri)
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, uri);

            if (!found.isEmpty())
                return *found.getFirst();
        }

        const auto which = wantedUri.isEmpty() ? std::string() : " " + wantedUri.toStdString();
        throw HostingError ("cannot load plug-in " + pathOf (bundle) + ": no LV2 plug-in" + which
                            + " in it that loads on this system");
    }

    juce::PluginDescription describePlugin (juce::AudioPluginFormatManager& formats, const juce::File& pluginFile)
    {
        if (!pluginFile.exists())
            throw HostingError ("plug-in not found: " + pathOf (pluginFile));

        for (auto* format : formats.getFormats())
        {
            if (!format->fileMightContainThisPluginType (pluginFile.getFullPathName()))
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, pluginFile.getFullPathName());

            if (!found.isEmpty())
                return *found.getFirst();
        }

        throw HostingError ("cannot load plug-in " + pathOf (pluginFile)
                            + ": not a VST3 bundle, VST2 library, LV2 bundle or CLAP module that loads on this system");
    }
}

HostedPlugin::ScratchFolder::ScratchFolder (const HostingOptions& hostingOptions)
    : options (hostingOptions)
{
}

HostedPlugin::ScratchFolder::~ScratchFolder()
{
    if (!made)
        return;

    // Links are removed, never followed: the bundle linked into it stays.
    name.getFile().deleteRecursively();

    if (options.scratchFolderRemoved)
        options.scratchFolderRemoved (name.getFile());
}

juce::File HostedPlugin::ScratchFolder::make()
{
    if (options.scratchFolderMade)
        options.scratchFolderMade (name.getFile());

    made = true;
    name.getFile().createDirectory();
    return name.getFile();
}

HostedPlugin::HostedPlugin (const juce::File& pluginFile, double sampleRate, int blockSize, HostingOptions hostingOptions)
    : options (std::move (hostingOptions))
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::VSTPluginFormat());

    // The framework cannot host CLAP: its module is hosted by the library's own host.
    if (isClapModule (pluginFile))
    {
        instance = std::make_unique<ClapPluginInstance> (pluginFile, sampleRate, blockSize);
        instance->fillInPluginDescription (description);
        return;
    }

    if (isLv2Bundle (pluginFile))
    {
        auto lv2 = makeLv2FormatForBundleAlone (pluginFile, lv2Folder.make());
        description = describeLv2Bundle (*lv2, pluginFile, options.lv2Uri);
        formats.addFormat (lv2.release());
    }
    else
    {
        description = describePlugin (formats, pluginFile);
    }

    juce::String error;
    instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw HostingError ("cannot load plug-in " + pathOf (pluginFile) + ": " + error.toStdString());
}

HostedPlugin::~HostedPlugin()
{
    // The instance has to go before the formats that unload its module.
    instance.reset();
}

void HostedPlugin::prepare (int numChannels, double sampleRate, int blockSize)
{
    const auto layoutOf = [] (const juce::AudioChannelSet& channels) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (channels);
        layout.outputBuses.add (channels);
        return layout;
    };

    const auto channels = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    const auto takesThem = !channels.isDisabled() && instance->setBusesLayout (layoutOf (channels));
    // The plug-in treats each channel alike, so either side of a stereo pair fed the same
    // channel twice is the mono render.
    const auto takesThemTwice = !takesThem && numChannels == 1
                                && instance->setBusesLayout (layoutOf (juce::AudioChannelSet::stereo()));

    if (!takesThem && !takesThemTwice)
        throw HostingError ("the plug-in does not process audio with " + std::to_string (numChannels)
                            + " channels (it takes mono or stereo)");

    monoOnStereo.setSize (takesThemTwice ? 2 : 0, takesThemTwice ? blockSize : 0);
    instance->setNonRealtime (options.offline);
    instance->prepareToPlay (sampleRate, blockSize);
}

void HostedPlugin::process (juce::AudioBuffer<float>& block)
{
    if (monoOnStereo.getNumChannels() == 0)
    {
        instance->processBlock (block, noMidi);
        return;
    }

    const auto numFrames = block.getNumSamples();
    juce::AudioBuffer<float> pair (monoOnStereo.getArrayOfWritePointers(), 2, numFrames);
    pair.copyFrom (0, 0, block, 0, 0, numFrames);
    pair.copyFrom (1, 0, block, 0, 0, numFrames);
    instance->processBlock (pair, noMidi);
    block.copyFrom (0, 0, pair, 0, 0, numFrames);
}

void HostedPlugin::exchangeParameterMessages()
{
    if (description.pluginFormatName != "LV2")
        return;

    juce::AudioBuffer<float> noAudio (instance->getTotalNumOutputChannels(), 0);
    instance->processBlock (noAudio, noMidi);
}

void HostedPlugin::release()
{
    instance->releaseResources();
}

void HostedPlugin::loadProcessorBlock (const juce::MemoryBlock& processorBlock)
{
    const auto state = withProcessorBlock (saveState(), processorBlock);
    exchangeParameterMessages();
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    exchangeParameterMessages();

    // A state can change the plug-in's latency. VST3 and VST2 plug-ins tell their host so
    // through a message loop, a VST3 one from a message thread of its own, which reaches
    // this host only if it runs its loop; prepared again, the host asks the plug-in
    // itself. (The LV2 host reads the latency from the plug-in's port, the CLAP host
    // answers the plug-in's restart request between blocks.)
    if (description.pluginFormatName == "VST3" || description.pluginFormatName == "VST")
    {
        instance->releaseResources();
        instance->prepareToPlay (instance->getSampleRate(), instance->getBlockSize());
    }
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}
