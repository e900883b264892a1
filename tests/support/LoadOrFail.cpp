#include "LoadOrFail.h"

#include "HostingError.h"

#include <gtest/gtest.h>

std::unique_ptr<HostedPlugin> loadOrFail (const juce::File& pluginFile, double sampleRate, int blockSize)
{
    try
    {
        return std::make_unique<HostedPlugin> (pluginFile, sampleRate, blockSize);
    }
    catch (const HostingError& error)
    {
        ADD_FAILURE() << error.what();
        return nullptr;
    }
}
