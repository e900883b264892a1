/*
 * Designs windowed-sinc low-passes and uses them to double or halve the rate of a stream, running
 * two phases at the lower rate in place of one filter at the higher. The prepare methods split the
 * taps between the phases and size the buffers, so they have to run before process. A process call
 * writes the new samples into the phases' blocks, filters them or reads them delayed, and only
 * then advances, which carries the history into the next call. numSamples counts samples at the
 * lower rate and may not exceed the size given to prepare.
 */
#include "HalfRateStages.h"

#include "SeriesMaths.h"

#include <cmath>
#include <cstring>

// numTaps has to be odd and at least 3, since centre is a divisor below. The half-band users
// further down also need a length of 4m + 3, which puts the centre at an odd index: with 7 taps
// the centre is 3, the zeros are at 1 and 5, and taps 0, 2, 4 and 6 make up the other phase.
std::vector<float> HalfRateStages::lowPass (int numTaps, double cutoff, double kaiserBeta)
{
    const auto centre = (numTaps - 1) / 2;
    // The match is exact: a cutoff a rounding error away from 0.25 is scaled by its sum like any
    // other.
    const auto halfBand = cutoff == 0.25;
    std::vector<double> taps ((std::size_t) numTaps);
    double sum = 0.0;

    for (int i = 0; i < numTaps; ++i)
    {
        const auto offset = i - centre;
        const auto ratio = (double) offset / centre;
        const auto window = SeriesMaths::besselI0 (kaiserBeta * std::sqrt (1.0 - ratio * ratio))
                            / SeriesMaths::besselI0 (kaiserBeta);

        // The sinc is 0 / 0 at the centre, so its limit is stored directly; the window is 1 there.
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

namespace
{
    // Four lanes: the width whose shuffles are single instructions on every processor.
    using Four = float __attribute__ ((vector_size (16)));

    __attribute__ ((always_inline)) inline Four loadFour (const float* samples) noexcept
    {
        // Copying the bytes lets samples have any alignment, which a cast to Four* would not.
        Four x;
        std::memcpy (&x, samples, sizeof (x));
        return x;
    }

    __attribute__ ((always_inline)) inline void storeFour (float* samples, Four x) noexcept
    {
        std::memcpy (samples, &x, sizeof (x));
    }

    // out[2i] = first[i], out[2i + 1] = second[i].
    void interleave (const float* first, const float* second, float* out, int numSamples) noexcept
    {
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            const auto a = loadFour (first + i), b = loadFour (second + i);
            // Indices 0 to 3 pick from a and 4 to 7 from b: this stores a0 b0 a1 b1, the next line
            // a2 b2 a3 b3.
            storeFour (out + 2 * i, __builtin_shufflevector (a, b, 0, 4, 1, 5));
            storeFour (out + 2 * i + 4, __builtin_shufflevector (a, b, 2, 6, 3, 7));
        }

        for (; i < numSamples; ++i)
        {
            out[2 * i] = first[i];
            out[2 * i + 1] = second[i];
        }
    }

    // out[i] += in[i] * gain.
    void addTimes (const float* in, float gain, float* out, int numSamples) noexcept
    {
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
            storeFour (out + i, loadFour (out + i) + loadFour (in + i) * gain);

        for (; i < numSamples; ++i)
            out[i] += in[i] * gain;
    }

    // The reverse: in[2i] to first[i], in[2i + 1] to second[i].
    void deinterleave (const float* in, float* first, float* second, int numSamples) noexcept
    {
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            const auto a = loadFour (in + 2 * i), b = loadFour (in + 2 * i + 4);
            storeFour (first + i, __builtin_shufflevector (a, b, 0, 2, 4, 6));
            storeFour (second + i, __builtin_shufflevector (a, b, 1, 3, 5, 7));
        }

        for (; i < numSamples; ++i)
        {
            first[i] = in[2 * i];
            second[i] = in[2 * i + 1];
        }
    }
}

// out[2n] takes the even taps over in[n - k], out[2n + 1] the odd ones: the centre, 1 at
// k = (length - 3) / 4 once doubled, which is the input that long ago.
void Interpolator::prepare (const std::vector<float>& halfBandTaps, int maxInputSize)
{
    evenPhase.prepare (HalfRateStages::everySecondTap (halfBandTaps, 0, 2.0f), maxInputSize);
    // With 7 taps this is 1: the centre, tap 3, is the odd phase's tap k = 1.
    centreDelay = (int) (halfBandTaps.size() - 3) / 4;
    even.assign ((std::size_t) maxInputSize, 0.0f);
}

void Interpolator::reset() noexcept
{
    // even needs no clearing, as process overwrites the part it reads.
    evenPhase.reset();
}

void Interpolator::process (const float* in, float* out, int numSamples) noexcept
{
    std::memcpy (evenPhase.block(), in, (std::size_t) numSamples * sizeof (float));
    evenPhase.filter (even.data(), numSamples);
    // The delayed input is read before the advance below, while it still lines up with the samples
    // just filtered.
    interleave (even.data(), evenPhase.delayed (centreDelay), out, numSamples);
    evenPhase.advance (numSamples);
}

// y[n] = sum of h[2k] * in[2(n - k)] + sum of h[2k + 1] * in[2(n - k) - 1]: the odd phase
// reads the odd samples one step later, hence its leading zero.
void Decimator::prepare (const std::vector<float>& lowPassTaps, int maxOutputSize)
{
    auto oddTaps = HalfRateStages::everySecondTap (lowPassTaps, 1, 1.0f);
    // With 7 taps the odd phase becomes 0, h1, h3, h5: four taps, as many as the even phase has.
    oddTaps.insert (oddTaps.begin(), 0.0f);
    evenPhase.prepare (HalfRateStages::everySecondTap (lowPassTaps, 0, 1.0f), maxOutputSize);
    oddPhase.prepare (oddTaps, maxOutputSize);
    halfBand = false;
    odd.assign ((std::size_t) maxOutputSize, 0.0f);
}

void Decimator::prepareHalfBand (const std::vector<float>& halfBandTaps, int maxOutputSize)
{
    evenPhase.prepare (HalfRateStages::everySecondTap (halfBandTaps, 0, 1.0f), maxOutputSize);
    // The extra 1 stands in for the leading zero of the general case. With 7 taps the centre reads
    // in[2n - 3], which is odd sample n - 2, so the delay is 2.
    oddCentre.prepare ((int) (halfBandTaps.size() - 3) / 4 + 1, maxOutputSize);
    halfBand = true;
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
    auto* oddIn = halfBand ? oddCentre.block() : oddPhase.block();
    // The whole input is split into the blocks before anything is written to out.
    deinterleave (in, evenPhase.block(), oddIn, numSamples);
    evenPhase.filter (out, numSamples);
    evenPhase.advance (numSamples);

    if (halfBand)
    {
        // 0.5 is the half-band centre tap, so this one addition replaces the whole odd filter.
        addTimes (oddCentre.start(), 0.5f, out, numSamples);
        oddCentre.advance (numSamples);
    }
    else
    {
        oddPhase.filter (odd.data(), numSamples);
        oddPhase.advance (numSamples);
        addTimes (odd.data(), 1.0f, out, numSamples);
    }
}
