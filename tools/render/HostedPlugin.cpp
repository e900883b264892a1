#include "HostedPlugin.h"

#include "RenderError.h"

namespace
{
std::string pathOf (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

juce::PluginDescription describePlugin (juce::AudioPluginFormatManager& formats, const juce::File& pluginFile)
{
    if (! pluginFile.exists())
        throw renderFailed ("plug-in not found: " + pathOf (pluginFile));

    for (auto* format : formats.getFormats())
    {
        if (! format->fileMightContainThisPluginType (pluginFile.getFullPathName()))
            continue;

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, pluginFile.getFullPathName());

        if (! found.isEmpty())
            return *found.getFirst();
    }

    throw renderFailed ("cannot load plug-in " + pathOf (pluginFile)
                        + ": not a VST3 bundle or VST2 library that loads on this system");
}
}

HostedPlugin::HostedPlugin (const juce::File& pluginFile, double sampleRate, int blockSize)
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::VSTPluginFormat());

    description = describePlugin (formats, pluginFile);

    juce::String error;
    instance = formats.createPluginInstance (description, sampleRate, blockSize, error);

    if (instance == nullptr)
        throw renderFailed ("cannot load plug-in " + pathOf (pluginFile) + ": " + error.toStdString());
}

HostedPlugin::~HostedPlugin()
{
    // The instance has to go before the formats that unload its module.
    instance.reset();
}

juce::File HostedPlugin::findDefaultPlugin()
{
    juce::Array<juce::File> candidates;
    // Installed, the tool lives in bin/ beside lib/vst3/ (/usr/bin and /usr/lib/vst3 of the
    // Debian package): the plug-in installed with it comes first.
    candidates.add (juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                        .getParentDirectory().getSiblingFile ("lib/vst3/Krellform.vst3"));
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

    if (channels.isDisabled() || ! instance->setBusesLayout (layout))
        throw renderFailed ("the plug-in does not process audio with " + std::to_string (numChannels)
                            + " channels (it takes mono or stereo)");

    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, blockSize);
}

void HostedPlugin::release()
{
    instance->releaseResources();
}

void HostedPlugin::loadState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

juce::MemoryBlock HostedPlugin::saveState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}
