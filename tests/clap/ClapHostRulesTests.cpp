// The hosting library's CLAP host on a module of the tests' own (HostRulesFixture.cpp):
// a latency change reaches the host as CLAP reports it, and a plug-in that breaks the
// threading rules is caught by the host's checks, which the validator-like tests of
// Krellform.clap rely on.

#include "ClapPluginInstance.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    const juce::File fixture (KRELLFORM_HOST_RULES_FIXTURE);
}

TEST (ClapHostRules, LatencyChangeReachesTheHostBetweenBlocks)
{
    ClapPluginInstance instance (fixture, 48000.0, 512);
    instance.prepareToPlay (48000.0, 512);
    ASSERT_EQ (instance.getLatencySamples(), 0);

    // Latency 0 to 1000 in whole samples: 256.
    instance.getParameters()[0]->setValue (0.256f);

    EXPECT_EQ (instance.getLatencySamples(), 256);
    EXPECT_EQ (instance.getClapPlugin().getHostCalls().latencyChanges.load(), 1);
    EXPECT_EQ (instance.getClapPlugin().getHostCalls().wrongThreadCalls.load(), 0)
        << instance.getClapPlugin().getHostCalls().firstWrongThreadCall.load();

    // Activated again, it processes as before.
    juce::AudioBuffer<float> block (2, 64);
    block.setSample (1, 10, 0.5f);
    juce::MidiBuffer midi;
    instance.processBlock (block, midi);
    EXPECT_EQ (block.getSample (1, 10), 0.5f);
}

TEST (ClapHostRules, MainThreadCallFromTheAudioThreadIsCaught)
{
    ClapPlugin plugin (fixture);
    ASSERT_TRUE (plugin.activate (48000.0, 1, 64));
    ASSERT_NE (plugin.params(), nullptr);
    // The fixture's "Misbehave" parameter.
    const ClapPlugin::ParameterChange change { 0, 2, nullptr, 1.0 };
    plugin.flushParameters (&change, 1);

    std::thread audio ([&] {
        float left[64] {}, right[64] {};
        const float* inputs[] { left, right };
        float* outputs[] { left, right };
        plugin.startProcessing();
        plugin.process (inputs, outputs, 64);
        plugin.stopProcessing();
    });
    audio.join();

    EXPECT_EQ (plugin.getHostCalls().wrongThreadCalls.load(), 1);
    EXPECT_STREQ (plugin.getHostCalls().firstWrongThreadCall.load(), "clap_host_params.rescan");
}
