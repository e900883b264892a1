// Milliseconds a host's scan of each built deliverable takes, each in a fresh process as
// scanners run them: the module loaded by the operating system's loader, an instance made
// and prepared for stereo at 48 kHz, then all of it let go (the framework's own start in
// that process is not counted). The size of the module file is the other counter. Beside
// them Debian's mda-lv2 Overdrive, scanned the same way:
//   krellform_bench --benchmark_filter=hostScan --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true

#include "PeerPlugin.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>

namespace
{
    void scan (benchmark::State& state, const juce::String& file, const juce::String& moduleFile, const juce::String& lv2Uri)
    {
        juce::StringArray command { KRELLFORM_HOST_SCAN_CHILD, file };

        if (lv2Uri.isNotEmpty())
            command.add (lv2Uri);

        for (auto _ : state)
        {
            juce::ChildProcess child;

            // Its standard output alone: the framework's hosting logs to the error stream.
            if (!child.start (command, juce::ChildProcess::wantStdOut))
            {
                state.SkipWithError ("cannot start the scanning process");
                return;
            }

            const auto output = child.readAllProcessOutput();

            if (child.getExitCode() != 0)
            {
                state.SkipWithError (("the scan failed: " + output).toRawUTF8());
                return;
            }

            state.SetIterationTime (output.getDoubleValue() * 1.0e-6);
        }

        state.counters["module_bytes"] = static_cast<double> (juce::File (moduleFile).getSize());
    }

    void hostScanVst3 (benchmark::State& state)
    {
        scan (state, KRELLFORM_BUILT_VST3, KRELLFORM_BUILT_VST3_LIBRARY, {});
    }

    void hostScanVst2 (benchmark::State& state)
    {
        scan (state, KRELLFORM_BUILT_VST2, KRELLFORM_BUILT_VST2, {});
    }

    void hostScanLv2 (benchmark::State& state)
    {
        scan (state, KRELLFORM_BUILT_LV2, KRELLFORM_BUILT_LV2_LIBRARY, {});
    }

    void hostScanPeer (benchmark::State& state)
    {
        scan (state, PeerPlugin::bundle, PeerPlugin::library, PeerPlugin::uri);
    }
}

BENCHMARK (hostScanVst3)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (hostScanVst2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (hostScanLv2)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
BENCHMARK (hostScanPeer)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (20);
