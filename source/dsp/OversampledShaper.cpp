#include "OversampledShaper.h"

#include <algorithm>

namespace
{
    // Lengths for 90 dB in the half-bands' stop bands, each shorter than the last as the
    // band takes up less of its rate; they are 4k + 3, so that the centre tap falls on the
    // odd phase. The third doubling's is longer than its halving's: its delay rounds the
    // chain's up to whole base samples. The last halving is the band limit below, whose
    // stop band is 80 dB down.
    constexpr int doublingTaps[OversampledShaper::numDoublings] { 63, 27, 27, 15 };
    constexpr int halvingTaps[OversampledShaper::numDoublings] { 0, 27, 23, 15 };
    constexpr int bandLimitTaps = 113;
    constexpr double halfBandBeta = 8.96;
    constexpr double bandLimitBeta = 7.86;
    // Between the passband's top, 0.41 of the base rate, and its half, as a fraction of twice it.
    constexpr double bandLimitCutoff = 0.227;

    // The antiderivative's mean of neighbours, (1 + z^-1) / 2, droops as cos (w / 2): this
    // raises the band by (5 cos (w / 2) - cos (3w / 2)) / 4, which is 1 / cos (w / 2) to
    // within w^4 / 16, 4e-4 dB at 18 kHz at sixteen times 44.1 kHz. Its delay of one and a
    // half samples and the mean's half make two.
    const std::vector<float> droopTaps { -1.0f / 8, 5.0f / 8, 5.0f / 8, -1.0f / 8 };

    // Group delays at the top rate: each filter's half length at its own rate, each way
    // (the first doubling's filter only up, the band limit only down), the
    // compensation's 1.5 and the mean's 0.5.
    constexpr int delayAtTopRate = [] {
        auto delay = (OversampledShaper::factor / 2) * ((doublingTaps[0] - 1) / 2 + (bandLimitTaps - 1) / 2) + 2;

        for (int k = 1; k < OversampledShaper::numDoublings; ++k)
            delay += (OversampledShaper::factor >> (k + 1)) * ((doublingTaps[k] - 1) + (halvingTaps[k] - 1)) / 2;

        return delay;
    }();
    static_assert (delayAtTopRate == OversampledShaper::factor * OversampledShaper::latencySamples);
}

void OversampledShaper::prepare (int maxBlockSize)
{
    prepare (maxBlockSize, Method {});
}

void OversampledShaper::prepare (int maxBlockSize, Method howToRun)
{
    method = howToRun;
    method.doublings = std::clamp (method.doublings, 0, numDoublings);

    for (int k = 0; k < numDoublings; ++k)
    {
        const auto lowerRateSize = (maxBlockSize << k);
        doublings[(size_t) k].prepare (HalfRateStages::lowPass (doublingTaps[k], 0.25, halfBandBeta), lowerRateSize);

        if (k == 0)
            halvings[0].prepare (HalfRateStages::lowPass (bandLimitTaps, bandLimitCutoff, bandLimitBeta), lowerRateSize);
        else
            halvings[(size_t) k].prepareHalfBand (HalfRateStages::lowPass (halvingTaps[k], 0.25, halfBandBeta), lowerRateSize);

        oversampled[(size_t) k].assign ((size_t) (2 * lowerRateSize), 0.0f);
    }

    droopCompensation.prepare (droopTaps, factor * maxBlockSize);
    shaper.prepare (factor * maxBlockSize);
}

void OversampledShaper::reset() noexcept
{
    for (auto& doubling : doublings)
        doubling.reset();

    droopCompensation.reset();
    shaper.reset();

    for (auto& halving : halvings)
        halving.reset();
}

void OversampledShaper::setCurve (const AntiderivativeShaper::Curve& curve) noexcept
{
    shaper.setCurve (curve);
}

void OversampledShaper::process (float* samples, int numSamples) noexcept
{
    const auto top = method.doublings;
    auto* topRate = samples;

    for (int k = 0; k < top; ++k)
    {
        doublings[(size_t) k].process (topRate, oversampled[(size_t) k].data(), numSamples << k);
        topRate = oversampled[(size_t) k].data();
    }

    const auto topRateSamples = numSamples << top;

    if (method.antiderivative)
    {
        droopCompensation.process (topRate, topRate, topRateSamples);
        shaper.process (topRate, topRateSamples);
    }
    else
    {
        shaper.processWithoutAveraging (topRate, topRateSamples);
    }

    for (int k = top - 1; k >= 0; --k)
        halvings[(size_t) k].process (oversampled[(size_t) k].data(), k == 0 ? samples : oversampled[(size_t) k - 1].data(),
                                      numSamples << k);
}
