#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

// What a case feeds: white noise, or the render tool's demonstration music (stereo, peaking
// at -6 dBFS; a case with more channels than it has repeats them), as the "input" argument
// of a case.
enum class BenchInput
{
    noise,
    music
};

inline const char* nameOf (BenchInput input)
{
    return input == BenchInput::noise ? "noise" : "music";
}

// Blocks read one after another from a signal far longer than any block, wrapping at its
// end, as audio arrives: a branch predictor cannot learn one block that comes back every
// pass, which would flatter code that branches on the samples. The noise is 2^17 frames
// (2.7 s at 48 kHz); the music its whole six seconds.
class StreamedInput
{
public:
    StreamedInput (BenchInput input, int numChannels, float noisePeak = 1.0f);

    // The next block's input into the first numFrames of every channel of buffer. Not
    // makeCopyOf: its sample-by-sample loop costs more than half a microsecond at 512
    // frames, which would be timed with every case.
    void refill (juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numFrames = buffer.getNumSamples();
        const auto length = signal.getNumSamples();

        for (int done = 0; done < numFrames;)
        {
            const auto part = std::min (numFrames - done, length - position);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                buffer.copyFrom (channel, done, signal, channel % signal.getNumChannels(), position, part);

            done += part;
            position = (position + part) % length;
        }
    }

private:
    juce::AudioBuffer<float> signal;
    int position = 0;
};

inline BenchInput benchInputOf (benchmark::State& state, int argument)
{
    const auto input = static_cast<BenchInput> (state.range (argument));
    state.SetLabel (nameOf (input));
    return input;
}

// Reported as time per stereo frame (printed with its unit, e.g. "4.2n" for 4.2 ns).
inline void setSamplesProcessed (benchmark::State& state, int blockSize)
{
    state.counters["time_per_sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate
                                                                           | benchmark::Counter::kInvert);
}
