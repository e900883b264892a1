// ns per stereo frame of the built plug-in as a host runs it: the VST3 and the LV2 loaded
// through the framework's hosting classes, white noise at -6 dBFS, both drives at 12 dB,
// 48 kHz, in each filter mode; beside them the light packaged peer, Debian's mda-lv2
// Overdrive, hosted as an LV2 the same way. Run the cases interleaved so that the ratios
// come from one stretch of machine load:
//   krellform_bench --benchmark_filter=hosted --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true

#include "BenchSignals.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
    constexpr double sampleRate = 48000.0;
    const juce::String peerUri = "http://drobilla.net/plugins/mda/Overdrive";

    // The framework's hosting classes with their message thread, this one, for one case.
    class Host
    {
    public:
        Host()
        {
            // The framework's LV2 host reads the system's bundles as it starts, where the
            // peer is, and leaves out the user's, where another Krellform may be.
            setenv ("LV2_PATH", "/usr/lib/lv2", 1);
            formats.addFormat (new juce::VST3PluginFormat());
            formats.addFormat (new juce::LV2PluginFormat());
        }

        std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& formatName, const juce::String& fileOrUri, int blockSize)
        {
            auto* format = formatNamed (formatName);
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, fileOrUri);

            if (found.isEmpty())
                return nullptr;

            juce::String error;
            return formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
        }

        // Shows the LV2 host the bundle's folder; its plug-in is then known by its URI.
        void loadBundle (const juce::File& bundle)
        {
            formatNamed ("LV2")->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        }

    private:
        juce::AudioPluginFormat* formatNamed (const juce::String& name)
        {
            for (auto* format : formats.getFormats())
                if (format->getName() == name)
                    return format;

            jassertfalse;
            return nullptr;
        }

        const juce::ScopedJuceInitialiser_GUI messageManager;
        juce::AudioPluginFormatManager formats;
    };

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

    void run (benchmark::State& state, std::unique_ptr<juce::AudioPluginInstance> plugin, int blockSize)
    {
        if (plugin == nullptr)
        {
            state.SkipWithError ("the plug-in does not load");
            return;
        }

        juce::AudioProcessor::BusesLayout stereo;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        if (!plugin->setBusesLayout (stereo))
        {
            state.SkipWithError ("the plug-in does not take stereo");
            return;
        }

        plugin->prepareToPlay (sampleRate, blockSize);

        const auto input = noise (2, blockSize, 0.5f);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            buffer.makeCopyOf (input, true);
            plugin->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        plugin->releaseResources();
        setSamplesProcessed (state, blockSize);
    }

    void hostedKrellform (benchmark::State& state, Host& host, const juce::String& formatName, const juce::String& fileOrUri)
    {
        const auto blockSize = static_cast<int> (state.range (1));
        auto plugin = host.load (formatName, fileOrUri, blockSize);

        if (plugin != nullptr && !engageBothDrives (*plugin, static_cast<int> (state.range (0))))
        {
            state.SkipWithError ("the drives or the filter mode do not take their values");
            return;
        }

        run (state, std::move (plugin), blockSize);
    }

    void hostedVst3 (benchmark::State& state)
    {
        Host host;
        hostedKrellform (state, host, "VST3", KRELLFORM_BUILT_VST3);
    }

    void hostedLv2 (benchmark::State& state)
    {
        Host host;
        host.loadBundle (juce::File (KRELLFORM_BUILT_LV2));
        hostedKrellform (state, host, "LV2", KRELLFORM_LV2_URI);
    }

    // The peer at its default settings: its cost does not depend on them.
    void hostedPeer (benchmark::State& state)
    {
        Host host;
        const auto blockSize = static_cast<int> (state.range (0));
        run (state, host.load ("LV2", peerUri, blockSize), blockSize);
    }

    void modesAndBlockSizes (benchmark::internal::Benchmark* benchmark)
    {
        for (int mode : { 0, 1, 2 })
            for (int blockSize : { 32, 64, 512 })
                benchmark->Args ({ mode, blockSize });
    }
}

BENCHMARK (hostedVst3)->Apply (modesAndBlockSizes)->ArgNames ({ "mode", "block" });
BENCHMARK (hostedLv2)->Apply (modesAndBlockSizes)->ArgNames ({ "mode", "block" });
BENCHMARK (hostedPeer)->Arg (32)->Arg (64)->Arg (512)->ArgNames ({ "block" });
