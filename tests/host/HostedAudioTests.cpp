#include "BuiltPlugins.h"
#include "LoadOrFail.h"
#include "ProcessorHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace
{
    class HostedAudio : public testing::TestWithParam<BuiltDeliverable>
    {
    protected:
        juce::ScopedJuceInitialiser_GUI framework;
    };

    // Normalised values for the nine parameters in index order, for each filter mode.
    constexpr float settingsPerMode[3][9] = {
        { 0.8f, 0.55f, 0.45f, 0.6f, 0.3f, 0.05f, 0.7f, 0.35f, 0.0f },
        { 0.6f, 0.5f, 0.6f, 0.2f, 0.7f, 0.02f, 0.4f, 0.65f, 0.5f },
        { 1.0f, 0.4f, 0.5f, 0.5f, 0.5f, 0.0f, 0.2f, 0.5f, 1.0f },
    };
}

TEST_P (HostedAudio, ProcessesExactlyLikeTheProcessorItself)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    for (const auto& settings : settingsPerMode)
    {
        const auto plugin = loadOrFail (GetParam().path(), rate, blockSize);
        ASSERT_NE (plugin, nullptr);
        auto* hosted = &plugin->getInstance();
        ASSERT_GE (hosted->getParameters().size(), 9);

        ProcessorHarness local (2, rate, blockSize);
        hosted->prepareToPlay (rate, blockSize);

        for (int index = 0; index < 9; ++index)
        {
            hosted->getParameters()[index]->setValue (settings[index]);
            local.processor.getParameters()[index]->setValueNotifyingHost (settings[index]);
        }

        const auto input = TestSignals::noise (2, 16 * blockSize, 1.2f);
        const auto expected = local.processed (input, blockSize);

        juce::AudioBuffer<float> actual (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < actual.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (actual.getArrayOfWritePointers(), 2, start, blockSize);
            hosted->processBlock (block, midi);
        }

        hosted->releaseResources();

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < actual.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (channel, i), expected.getSample (channel, i))
                    << "mode " << settings[8] << ", channel " << channel << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltDeliverables, HostedAudio,
                          testing::Values (BuiltDeliverable { "Vst3", &builtVst3, "VST3" },
                                           BuiltDeliverable { "Vst2", &builtVst2, "VST" }),
                          [] (const auto& instance) { return std::string (instance.param.name); });
