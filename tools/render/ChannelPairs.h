#pragma once

#include "HostedPlugin.h"

#include <functional>
#include <memory>
#include <vector>

// The instances a render of any channel count runs through, as a DAW runs a stereo
// effect on a wider track: channels 1 and 2 through the first instance, 3 and 4 through
// a second, and so on, an odd last channel alone (as a mono file is rendered). This
// plug-in treats each channel alike, so every channel comes out as the mono render of
// it would. Mono and stereo use the first instance only.
class ChannelPairs
{
public:
    // Makes an instance set up as the first one is: prepared for this many channels and
    // given the same settings.
    using MakeInstance = std::function<std::unique_ptr<HostedPlugin> (int numChannels)>;

    ChannelPairs (HostedPlugin& first, int numChannels, const MakeInstance& makeInstance);

    void process (juce::AudioBuffer<float>& block);
    void release();

    // The latency the instances report, all set up alike: the first one's.
    int latencySamples();

    // How many channels each instance takes.
    static constexpr int channelsPerInstance = 2;

private:
    HostedPlugin& first;
    int numChannels;
    std::vector<std::unique_ptr<HostedPlugin>> others;
};
