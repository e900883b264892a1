#pragma once

#include <vector>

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

    using Kernel = void (const float* reversedTaps, int numTaps, const float* window, float* out, int numSamples) noexcept;

private:
    std::vector<float> reversedTaps;
    // The last reversedTaps.size() - 1 inputs, then the block being filtered.
    std::vector<float> window;
    Kernel* kernel = nullptr;
};

// The input as it was delay samples ago, for the phases of the half-band filters that
// hold nothing but their centre tap.
class StreamDelay
{
public:
    void prepare (int delay, int maxBlockSize);
    void reset() noexcept;

    // At most maxBlockSize samples; in and out may be the same.
    void process (const float* in, float* out, int numSamples, float gain) noexcept;

private:
    std::vector<float> window;
    int delaySamples = 0;
};
