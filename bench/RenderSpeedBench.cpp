// Wall-clock seconds per render of a 10-minute 48 kHz stereo 24-bit file (the demonstration
// music looped), both drives at 12 dB: krellform-render as a user runs it, beside sox on
// the nearest chain it has (overdrive 12, highpass 40, lowpass 8000), each a process of its
// own. Interleaved, so that the ratio comes from one stretch of machine load:
//   krellform_bench --benchmark_filter=render --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true

#include "BenchSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
    constexpr int sampleRate = 48000;
    constexpr int seconds = 600;

    // The input, written once for every case, and the outputs, all removed at exit.
    class RenderFolder
    {
    public:
        RenderFolder()
        {
            folder.createDirectory();
            std::unique_ptr<juce::OutputStream> stream = input().createOutputStream();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), sampleRate, 2, 24, {}, 0));

            if (writer == nullptr)
                return;

            stream.release();
            StreamedInput music (BenchInput::music, 2);
            juce::AudioBuffer<float> block (2, sampleRate);

            for (int second = 0; second < seconds; ++second)
            {
                music.refill (block);
                writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            }

            written = writer->flush();
        }

        ~RenderFolder()
        {
            folder.deleteRecursively();
        }

        juce::File input() const
        {
            return folder.getChildFile ("in.wav");
        }
        juce::File output() const
        {
            return folder.getChildFile ("out.wav");
        }

        bool written = false;

    private:
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("krellform-render-speed", {});
    };

    const RenderFolder& renderFolder()
    {
        static const RenderFolder folder;
        return folder;
    }

    void timeRuns (benchmark::State& state, const juce::StringArray& command)
    {
        if (!renderFolder().written)
        {
            state.SkipWithError ("the input file could not be written");
            return;
        }

        for (auto _ : state)
        {
            juce::ChildProcess process;

            if (!process.start (command))
            {
                state.SkipWithError (("cannot start " + command[0]).toRawUTF8());
                return;
            }

            // Read to the end, so that a chatty process never waits on a full pipe.
            const auto output = process.readAllProcessOutput();

            if (process.getExitCode() != 0)
            {
                state.SkipWithError ((command[0] + " failed: " + output).toRawUTF8());
                return;
            }
        }

        state.counters["times_real_time"] = benchmark::Counter (seconds, benchmark::Counter::kIsIterationInvariantRate);
    }

    void renderByTool (benchmark::State& state)
    {
        const auto& files = renderFolder();
        timeRuns (state, { KRELLFORM_RENDER_TOOL, "--set", "drive=12", "--set", "drive2=12",
                           files.input().getFullPathName(), files.output().getFullPathName() });
    }

    void renderBySox (benchmark::State& state)
    {
        const auto& files = renderFolder();
        timeRuns (state, { "sox", files.input().getFullPathName(), files.output().getFullPathName(),
                           "overdrive", "12", "highpass", "40", "lowpass", "8000" });
    }
}

BENCHMARK (renderByTool)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
BENCHMARK (renderBySox)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
