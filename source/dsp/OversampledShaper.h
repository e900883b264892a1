#pragma once

#include "AntiderivativeShaper.h"
#include "HalfRateStages.h"
#include "StreamFir.h"

#include <array>
#include <vector>

// The anti-aliased curve run at sixteen times the rate, for one channel: up in four
// doublings, the curve, and down again. The doublings' filters are half-band: the images
// each must remove lie well above the band. The last halving's may not be, since
// everything above half the base rate must be gone before it folds back: it passes up to
// 0.41 of the base rate (18 kHz at 44.1 kHz) and stops from half of it. The designs are
// fractions of the rate, so one set serves every sample rate and the latency is the same
// number of samples at each.
class OversampledShaper
{
public:
    static constexpr int numDoublings = 4;
    static constexpr int factor = 1 << numDoublings;

    // Whole samples at the base rate from input to output, for a signal within the band.
    static constexpr int latencySamples = 47;

    // How the curve runs: the chain's way, or fewer doublings or none, with or without the
    // averaging, which the aliasing survey (bench/AliasingSurvey.cpp) compares. The
    // latency holds for the chain's way only.
    struct Method
    {
        int doublings = numDoublings;
        bool antiderivative = true;
    };

    // Allocates; not for the audio thread.
    void prepare (int maxBlockSize);
    void prepare (int maxBlockSize, Method method);
    void reset() noexcept;
    void setCurve (const AntiderivativeShaper::Curve& curve) noexcept;

    void process (float* samples, int numSamples) noexcept;

private:
    // From the base rate up: doubling k takes the rate from 2^k to 2^(k + 1) times the base.
    std::array<Interpolator, numDoublings> doublings;
    StreamFir droopCompensation;
    AntiderivativeShaper shaper;
    // halvings[k] takes the rate from 2^(k + 1) down to 2^k times the base.
    std::array<Decimator, numDoublings> halvings;
    // The signal at 2^(k + 1) times the base rate.
    std::array<std::vector<float>, numDoublings> oversampled;
    Method method;
};
