#include "ChannelPairs.h"

#include <algorithm>

ChannelPairs::ChannelPairs (HostedPlugin& firstInstance, int channels, const MakeInstance& makeInstance)
    : first (firstInstance), numChannels (channels)
{
    for (int channel = channelsPerInstance; channel < numChannels; channel += channelsPerInstance)
        others.push_back (makeInstance (std::min (channelsPerInstance, numChannels - channel)));
}

void ChannelPairs::process (juce::AudioBuffer<float>& block)
{
    if (others.empty())
    {
        first.process (block);
        return;
    }

    auto* const* channels = block.getArrayOfWritePointers();
    const auto numFrames = block.getNumSamples();

    for (int index = 0; index <= (int) others.size(); ++index)
    {
        const auto firstChannel = index * channelsPerInstance;
        juce::AudioBuffer<float> pair (channels + firstChannel, std::min (channelsPerInstance, numChannels - firstChannel),
                                       numFrames);
        (index == 0 ? first : *others[(size_t) index - 1]).process (pair);
    }
}

int ChannelPairs::latencySamples()
{
    return std::max (0, first.getInstance().getLatencySamples());
}

void ChannelPairs::release()
{
    first.release();

    for (auto& instance : others)
        instance->release();
}
