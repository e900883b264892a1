// ns per stereo frame of the built plug-in as a host plays it live: the VST3 and the LV2
// loaded through the hosting library, streaming white noise at -6 dBFS or the render
// tool's demonstration music, both drives at 12 dB,
// 48 kHz, in each filter mode; beside them the light packaged peer, Debian's mda-lv2
// Overdrive, hosted as an LV2 the same way. Run the cases interleaved so that the ratios
// come from one stretch of machine load:
//   krellform_bench --benchmark_filter=hosted --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "BenchSignals.h"
#include "HostedPlugin.h"
#include "HostingError.h"
#include "PeerPlugin.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    constexpr double sampleRate = 48000.0;

    // Played live, as a host plays it; null (and the case skipped) when it does not load.
    std::unique_ptr<HostedPlugin> load (benchmark::State& state, const juce::File& file, int blockSize,
                                        const juce::String& lv2Uri = {})
    {
        HostingOptions live;
        live.lv2Uri = lv2Uri;
        live.offline = false;

        try
        {
            return std::make_unique<HostedPlugin> (file, sampleRate, blockSize, live);
        }
        catch (const HostingError& error)
        {
            state.SkipWithError (error.what());
            return nullptr;
        }
    }

    // By the plug-in's own text for the value, as a host's text entry sets it; false when
    // the parameter is missing or does not take the value.
    bool setByText (juce::AudioPluginInstance& plugin, const juce::String& name, const juce::String& text)
    {
        for (auto* parameter : plugin.getParameters())
        {
            if (parameter->getName (64) != name)
                continue;

            parameter->setValueNotifyingHost (parameter->getValueForText (text));
            return parameter->getCurrentValueAsText().getFloatValue() == text.getFloatValue();
        }

        return false;
    }

    bool engageBothDrives (juce::AudioPluginInstance& plugin, int filterMode)
    {
        return setByText (plugin, "Drive", "12") && setByText (plugin, "Drive 2", "12")
               && setByText (plugin, "Filter Mode", juce::String (filterMode));
    }

    void run (benchmark::State& state, HostedPlugin& plugin, int blockSize, BenchInput inputKind)
    {
        try
        {
            plugin.prepare (2, sampleRate, blockSize);
        }
        catch (const HostingError& error)
        {
            state.SkipWithError (error.what());
            return;
        }

        StreamedInput input (inputKind, 2, 0.5f);
        juce::AudioBuffer<float> buffer (2, blockSize);

        for (auto _ : state)
        {
            input.refill (buffer);
            plugin.process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        plugin.release();
        setSamplesProcessed (state, blockSize);
    }

    void hostedKrellform (benchmark::State& state, const juce::File& file)
    {
        // The framework's hosting classes with their message thread, this one, for one case.
        const juce::ScopedJuceInitialiser_GUI messageManager;
        const auto blockSize = static_cast<int> (state.range (1));
        const auto plugin = load (state, file, blockSize);

        if (plugin == nullptr)
            return;

        if (!engageBothDrives (plugin->getInstance(), static_cast<int> (state.range (0))))
        {
            state.SkipWithError ("the drives or the filter mode do not take their values");
            return;
        }

        run (state, *plugin, blockSize, benchInputOf (state, 2));
    }

    void hostedVst3 (benchmark::State& state)
    {
        hostedKrellform (state, juce::File (KRELLFORM_BUILT_VST3));
    }

    void hostedLv2 (benchmark::State& state)
    {
        hostedKrellform (state, juce::File (KRELLFORM_BUILT_LV2));
    }

    // The peer at its default settings: its cost does not depend on them.
    void hostedPeer (benchmark::State& state)
    {
        const juce::ScopedJuceInitialiser_GUI messageManager;
        const auto blockSize = static_cast<int> (state.range (0));

        if (const auto plugin = load (state, juce::File (PeerPlugin::bundle), blockSize, PeerPlugin::uri))
            run (state, *plugin, blockSize, benchInputOf (state, 1));
    }

    constexpr int blockSizes[] { 32, 64, 512 };
    constexpr BenchInput inputs[] { BenchInput::noise, BenchInput::music };

    void modesAndBlockSizes (benchmark::internal::Benchmark* benchmark)
    {
        for (int mode : { 0, 1, 2 })
            for (int blockSize : blockSizes)
                for (auto input : inputs)
                    benchmark->Args ({ mode, blockSize, static_cast<int> (input) });

        benchmark->ArgNames ({ "mode", "block", "input" });
    }

    void peerBlockSizes (benchmark::internal::Benchmark* benchmark)
    {
        for (int blockSize : blockSizes)
            for (auto input : inputs)
                benchmark->Args ({ blockSize, static_cast<int> (input) });

        benchmark->ArgNames ({ "block", "input" });
    }
}

BENCHMARK (hostedVst3)->Apply (modesAndBlockSizes);
BENCHMARK (hostedLv2)->Apply (modesAndBlockSizes);
BENCHMARK (hostedPeer)->Apply (peerBlockSizes);
