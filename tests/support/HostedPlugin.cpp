#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace HostedPlugin
{
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& path, double sampleRate, int blockSize)
    {
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();

        for (auto* format : formats.getFormats())
        {
            if (!format->fileMightContainThisPluginType (path))
                continue;

            juce::OwnedArray<juce::PluginDescription> descriptions;
            format->findAllTypesForFile (descriptions, path);

            if (descriptions.isEmpty())
                continue;

            juce::String error;
            auto instance = formats.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);

            if (instance != nullptr)
                return instance;

            ADD_FAILURE() << "cannot instantiate " << path << ": " << error;
            return nullptr;
        }

        ADD_FAILURE() << "no plug-in format loads " << path;
        return nullptr;
    }

    juce::String builtVst3()
    {
        return KRELLFORM_BUILT_VST3;
    }

    juce::String builtVst2()
    {
        return KRELLFORM_BUILT_VST2;
    }
}
