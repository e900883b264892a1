// The high quality measured through each built format, as a host runs it: the quality
// reaches the plug-in only through its saved state, and the host hears of its latency.

#include "AliasSpectrum.h"
#include "ParameterSet.h"
#include "BuiltPlugins.h"
#include "KrellformAudioProcessor.h"
#include "LoadOrFail.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int blockSize = 512;

    class HostedQuality : public testing::TestWithParam<BuiltDeliverable>
    {
    protected:
        juce::ScopedJuceInitialiser_GUI framework;
    };

    // The plug-in's own block for mix 100 %, both drives at 12 dB, this filter mode and quality.
    juce::MemoryBlock stateFor (int filterMode, Quality quality)
    {
        KrellformAudioProcessor processor;
        floatParameterOf (processor, ParameterIndex::mix) = 100.0f;
        floatParameterOf (processor, ParameterIndex::drive) = 12.0f;
        floatParameterOf (processor, ParameterIndex::drive2) = 12.0f;
        intParameterOf (processor, ParameterIndex::filterMode) = filterMode;
        processor.setQuality (quality);
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    AliasSpectrum::Result measuredThrough (HostedPlugin& plugin, double sampleRate, double frequency)
    {
        // A second settles the tone filters; then one whole period of the transform.
        const auto warmUp = (int) sampleRate;
        const auto bin = AliasSpectrum::binNear (frequency, sampleRate);
        auto audio = AliasSpectrum::sineOnBin (bin, 0.5f, 2, warmUp + AliasSpectrum::numFrames);

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (blockSize, audio.getNumSamples() - start));
            plugin.process (block);
        }

        return AliasSpectrum::measure (audio.getReadPointer (0) + warmUp, bin);
    }
}

TEST_P (HostedQuality, AliasesFarBelowTheFundamentalAndTheLatencyReported)
{
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        for (int mode = 0; mode < 3; ++mode)
        {
            const auto plugin = loadOrFail (GetParam().path(), rate, blockSize);
            ASSERT_NE (plugin, nullptr);
            plugin->prepare (2, rate, blockSize);
            EXPECT_EQ (plugin->getInstance().getLatencySamples(), 0);

            plugin->loadProcessorBlock (stateFor (mode, Quality::high));
            EXPECT_EQ (plugin->getInstance().getLatencySamples(), HighQualityChain::latencySamples) << rate << " Hz, mode " << mode;

            for (auto frequency : { 5000.0, 10000.0 })
            {
                const auto result = measuredThrough (*plugin, rate, frequency);
                const auto where = juce::String (rate) + " Hz, " + juce::String (frequency) + " Hz, mode " + juce::String (mode);
                EXPECT_LE (result.worstAliasDb, -80.0) << where;
                EXPECT_LE (result.aliasSumDb, -70.0) << where;
            }

            // And back: the host hears that the latency is gone.
            plugin->loadProcessorBlock (stateFor (mode, Quality::legacy));
            EXPECT_EQ (plugin->getInstance().getLatencySamples(), 0) << rate << " Hz, mode " << mode;
        }
}

INSTANTIATE_TEST_SUITE_P (BuiltDeliverables, HostedQuality, testing::ValuesIn (builtPluginFormats()),
                          [] (const auto& instance) { return std::string (instance.param.name); });
