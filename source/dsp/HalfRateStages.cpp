#include "HalfRateStages.h"

#include "SeriesMaths.h"

#include <cmath>

std::vector<float> HalfRateStages::lowPass (int numTaps, double cutoff, double kaiserBeta)
{
    const auto centre = (numTaps - 1) / 2;
    const auto halfBand = cutoff == 0.25;
    std::vector<double> taps ((std::size_t) numTaps);
    double sum = 0.0;

    for (int i = 0; i < numTaps; ++i)
    {
        const auto offset = i - centre;
        const auto ratio = (double) offset / centre;
        const auto window = SeriesMaths::besselI0 (kaiserBeta * std::sqrt (1.0 - ratio * ratio))
                            / SeriesMaths::besselI0 (kaiserBeta);

        if (offset == 0)
            taps[(std::size_t) i] = 2.0 * cutoff;
        else if (halfBand && offset % 2 == 0)
            taps[(std::size_t) i] = 0.0;
        else
            taps[(std::size_t) i] = SeriesMaths::sinOfPiTimes (2.0 * cutoff * offset) / (SeriesMaths::pi * offset) * window;

        sum += taps[(std::size_t) i];
    }

    // A half-band filter keeps its exact centre and zeros; any other is scaled to unity at DC.
    std::vector<float> result;

    for (auto tap : taps)
        result.push_back ((float) (halfBand ? tap : tap / sum));

    return result;
}

std::vector<float> HalfRateStages::everySecondTap (const std::vector<float>& taps, std::size_t first, float gain)
{
    std::vector<float> phase;

    for (auto i = first; i < taps.size(); i += 2)
        phase.push_back (taps[i] * gain);

    return phase;
}

// out[2n] takes the even taps over in[n - k], out[2n + 1] the odd ones: the centre, 1 at
// k = (length - 3) / 4 once doubled.
void Interpolator::prepare (const std::vector<float>& halfBandTaps, int maxInputSize)
{
    evenPhase.prepare (HalfRateStages::everySecondTap (halfBandTaps, 0, 2.0f), maxInputSize);
    oddPhase.prepare ((int) (halfBandTaps.size() - 3) / 4, maxInputSize);
    odd.assign ((std::size_t) maxInputSize, 0.0f);
}

void Interpolator::reset() noexcept
{
    evenPhase.reset();
    oddPhase.reset();
}

void Interpolator::process (const float* in, float* out, int numSamples) noexcept
{
    // The even outputs go into the second half of out first, each read before the
    // interleaving below reaches it.
    auto* even = out + numSamples;
    evenPhase.process (in, even, numSamples);
    oddPhase.process (in, odd.data(), numSamples, 1.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        out[2 * i] = even[i];
        out[2 * i + 1] = odd[(std::size_t) i];
    }
}

// y[n] = sum of h[2k] * in[2(n - k)] + sum of h[2k + 1] * in[2(n - k) - 1]: the odd phase
// reads the odd samples one step later, hence its leading zero.
void Decimator::prepare (const std::vector<float>& lowPassTaps, int maxOutputSize)
{
    auto oddTaps = HalfRateStages::everySecondTap (lowPassTaps, 1, 1.0f);
    oddTaps.insert (oddTaps.begin(), 0.0f);
    evenPhase.prepare (HalfRateStages::everySecondTap (lowPassTaps, 0, 1.0f), maxOutputSize);
    oddPhase.prepare (oddTaps, maxOutputSize);
    halfBand = false;
    prepareBuffers (maxOutputSize);
}

void Decimator::prepareHalfBand (const std::vector<float>& halfBandTaps, int maxOutputSize)
{
    evenPhase.prepare (HalfRateStages::everySecondTap (halfBandTaps, 0, 1.0f), maxOutputSize);
    oddCentre.prepare ((int) (halfBandTaps.size() - 3) / 4 + 1, maxOutputSize);
    halfBand = true;
    prepareBuffers (maxOutputSize);
}

void Decimator::prepareBuffers (int maxOutputSize)
{
    even.assign ((std::size_t) maxOutputSize, 0.0f);
    odd.assign ((std::size_t) maxOutputSize, 0.0f);
}

void Decimator::reset() noexcept
{
    evenPhase.reset();
    oddPhase.reset();
    oddCentre.reset();
}

void Decimator::process (const float* in, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        even[(std::size_t) i] = in[2 * i];
        odd[(std::size_t) i] = in[2 * i + 1];
    }

    evenPhase.process (even.data(), even.data(), numSamples);

    if (halfBand)
        oddCentre.process (odd.data(), odd.data(), numSamples, 0.5f);
    else
        oddPhase.process (odd.data(), odd.data(), numSamples);

    for (int i = 0; i < numSamples; ++i)
        out[i] = even[(std::size_t) i] + odd[(std::size_t) i];
}
