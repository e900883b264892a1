#pragma once

#include <cstddef>
#include <vector>

// The last inputs of a stream that arrives block by block, kept in front of the block's
// own, so that a filter reads across the boundary as if the stream were one array.
class StreamWindow
{
public:
    // Allocates; not for the audio thread.
    void prepare (int historySize, int maxBlockSize);
    void reset() noexcept;

    // Where the next block goes, at most maxBlockSize samples.
    float* block() noexcept
    {
        return samples.data() + history;
    }

    // The history's first sample, historySize before the block's.
    const float* start() const noexcept
    {
        return samples.data();
    }

    // Done with a block of numSamples: its last ones become the history.
    void advance (int numSamples) noexcept;

private:
    std::vector<float> samples;
    std::size_t history = 0;
};

// An FIR filter over a stream that arrives block by block: out[i] = sum of taps[k] * in[i - k].
// The last inputs stay in a window in front of the block, so that eight outputs at a time
// are one sum of whole vectors, each tap times eight neighbouring inputs. Each output's
// sum runs over the taps in one fixed order, the same for the last few outputs of a
// block and on every processor.
class StreamFir
{
public:
    // Allocates; not for the audio thread.
    void prepare (const std::vector<float>& taps, int maxBlockSize);
    void reset() noexcept;

    // At most maxBlockSize samples; in and out may be the same.
    void process (const float* in, float* out, int numSamples) noexcept;

    // The same in steps, for a caller that writes the input where the filter reads it and
    // reads it again delayed: the block goes at block(), then filter, delayed, advance.
    float* block() noexcept
    {
        return window.block();
    }

    void filter (float* out, int numSamples) const noexcept;

    // The block's inputs as they were delay samples earlier, for delay below the length.
    const float* delayed (int delay) const noexcept
    {
        return window.start() + reversedTaps.size() - 1 - (std::size_t) delay;
    }

    void advance (int numSamples) noexcept
    {
        window.advance (numSamples);
    }

    using Kernel = void (const float* reversedTaps, int numTaps, const float* window, float* out, int numSamples) noexcept;

private:
    std::vector<float> reversedTaps;
    // The last reversedTaps.size() - 1 inputs, then the block being filtered.
    StreamWindow window;
    Kernel* kernel = nullptr;
};
