#pragma once

#include "StreamFir.h"

#include <cstddef>
#include <vector>

// Doubling and halving the rate with one linear-phase low-pass of odd length, split into
// its even and odd taps so that each phase runs at the lower rate.
namespace HalfRateStages
{
    // A Kaiser-windowed sinc low-pass: cutoff as a fraction of the rate it runs at, an odd
    // number of taps. A cutoff of exactly a quarter gives a half-band filter, whose every
    // other tap is exactly zero and whose centre is exactly one half.
    std::vector<float> lowPass (int numTaps, double cutoff, double kaiserBeta);

    // The taps from first on, every second one, times gain.
    std::vector<float> everySecondTap (const std::vector<float>& taps, std::size_t first, float gain);
}

// The rate doubled with a half-band filter: zeros between the samples, then the filter,
// gaining 2. The odd phase holds only the centre tap, so it is the input delayed.
class Interpolator
{
public:
    void prepare (const std::vector<float>& halfBandTaps, int maxInputSize);
    void reset() noexcept;

    // numSamples in, 2 * numSamples out; in may not be out.
    void process (const float* in, float* out, int numSamples) noexcept;

private:
    StreamFir evenPhase;
    int centreDelay = 0;
    std::vector<float> even;
};

// The rate halved: the low-pass, then every second sample. With a half-band filter the
// odd phase is its centre tap alone, the odd samples delayed and halved.
class Decimator
{
public:
    void prepare (const std::vector<float>& lowPassTaps, int maxOutputSize);
    void prepareHalfBand (const std::vector<float>& halfBandTaps, int maxOutputSize);
    void reset() noexcept;

    // 2 * numSamples in, numSamples out.
    void process (const float* in, float* out, int numSamples) noexcept;

private:
    StreamFir evenPhase, oddPhase;
    // With a half-band filter, the odd samples since the centre tap's delay.
    StreamWindow oddCentre;
    bool halfBand = false;
    std::vector<float> odd;
};
