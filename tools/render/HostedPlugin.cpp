#include "HostedPlugin.h"

#include "InterruptCleanup.h"
#include "RenderError.h"
#include "SavedState.h"

#include <cstdlib>
#include <optional>

namespace
{
    std::string pathOf (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    bool isLv2Bundle (const juce::File& file)
    {
        return file.isDirectory() && file.hasFileExtension ("lv2");
    }

    // The framework's LV2 host reads every bundle in the user's ~/.lv2 as it starts, where an
    // installed copy with the same URI would be hosted in place of the bundle named; it also
    // writes the LV2 definitions it carries into a temporary folder, here put inside the
    // tool's own scratch folder so that an interrupted run leaves nothing behind.
    std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatWithoutUserBundles (const juce::File& scratchFolder)
    {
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

        const auto homeBefore = valueOf ("HOME"), temporaryBefore = valueOf ("TMPDIR");
        const auto emptyHome = scratchFolder.getChildFile ("home");
        emptyHome.createDirectory();
        setenv ("HOME", emptyHome.getFullPathName().toRawUTF8(), 1);
        setenv ("TMPDIR", scratchFolder.getFullPathName().toRawUTF8(), 1);
        auto format = std::make_unique<juce::LV2PluginFormat>();
        restore ("HOME", homeBefore);
        restore ("TMPDIR", temporaryBefore);
        emptyHome.deleteRecursively();
        return format;
    }

    // LV2 plug-ins are known by URI, not by file: the bundle is loaded from a folder of its
    // own, and the plug-ins that appear with it are its plug-ins.
    juce::PluginDescription describeLv2Bundle (juce::LV2PluginFormat& format, const juce::File& bundle,
                                               const juce::File& link)
    {
        const auto known = format.searchPathsForPlugins ({}, false, false);
        const auto folderOfItsOwn = link.getParentDirectory();
        folderOfItsOwn.createDirectory();
        bundle.createSymbolicLink (link, true);

        for (const auto& uri : format.searchPathsForPlugins (juce::FileSearchPath (folderOfItsOwn.getFullPathName()), false, false))
        {
            if (known.contains (uri))
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            format.findAllTypesForFile (found, uri);

            if (!found.isEmpty())
                return *found.getFirst();
        }

        throw renderFailed ("cannot load plug-in " + pathOf (bundle)
                            + ": no LV2 plug-in in it that loads on this system and is not installed elsewhere under the same URI");
    }

    juce::PluginDescription describePlugin (juce::AudioPluginFormatManager& formats, const juce::File& pluginFile)
    {
        if (!pluginFile.exists())
            throw renderFailed ("plug-in not found: " + pathOf (pluginFile));

        for (auto* format : formats.getFormats())
        {
            if (!format->fileMightContainThisPluginType (pluginFile.getFullPathName()))
                continue;

            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, pluginFile.getFullPathName());

            if (!found.isEmpty())
                return *found.getFirst();
        }

        throw renderFailed ("cannot load plug-in " + pathOf (pluginFile)
                            + ": not a VST3 bundle, VST2 library or LV2 bundle that loads on this system");
    }
}

HostedPlugin::HostedPlugin (const juce::File& pluginFile, double sampleRate, int blockSize)
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::VSTPluginFormat());

    if (isLv2Bundle (pluginFile))
    {
        registerUnfinishedFile (lv2Folder.getFile().getFullPathName().toRawUTF8());
        lv2Folder.getFile().createDirectory();
        auto lv2 = makeLv2FormatWithoutUserBundles (lv2Folder.getFile());
        description = describeLv2Bundle (*lv2, pluginFile, lv2Folder.getFile().getChildFile ("bundle").getChildFile (pluginFile.getFileName()));
        formats.addFormat (lv2.release());
    }
    else
    {
        description = describePlugin (formats, pluginFile);
    }

    juce::String error;
    instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw renderFailed ("cannot load plug-in " + pathOf (pluginFile) + ": " + error.toStdString());
}

HostedPlugin::~HostedPlugin()
{
    // The instance has to go before the formats that unload its module.
    instance.reset();
    lv2Folder.getFile().deleteRecursively();
    forgetUnfinishedFile (lv2Folder.getFile().getFullPathName().toRawUTF8());
}

juce::File HostedPlugin::findDefaultPlugin()
{
    juce::Array<juce::File> candidates;
    // Installed, the tool lives in bin/ beside lib/vst3/ (/usr/bin and /usr/lib/vst3 of the
    // Debian package): the plug-in installed with it comes first.
    candidates.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                        .getParentDirectory()
                        .getSiblingFile ("lib/vst3/Krellform.vst3"));
#ifdef KRELLFORM_BUILD_TREE_VST3
    candidates.add (juce::File (KRELLFORM_BUILD_TREE_VST3));
#endif
    candidates.add (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3/Krellform.vst3"));

    for (const auto& candidate : candidates)
        if (candidate.exists())
            return candidate;

    juce::StringArray places;

    for (const auto& candidate : candidates)
        places.add (candidate.getFullPathName());

    throw renderFailed ("no Krellform.vst3 found (looked for " + places.joinIntoString (" and ").toStdString()
                        + "); build or install it, or name one with --plugin PATH");
}

void HostedPlugin::prepare (int numChannels, double sampleRate, int blockSize)
{
    const auto channels = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channels);
    layout.outputBuses.add (channels);

    if (channels.isDisabled() || !instance->setBusesLayout (layout))
        throw renderFailed ("the plug-in does not process audio with " + std::to_string (numChannels)
                            + " channels (it takes mono or stereo)");

    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, blockSize);
}

void HostedPlugin::exchangeParameterMessages()
{
    if (description.pluginFormatName != "LV2")
        return;

    juce::AudioBuffer<float> noAudio (instance->getTotalNumOutputChannels(), 0);
    juce::MidiBuffer noMidi;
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
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}
