// The model the high quality's method was chosen by: the drives' curve alone (both drives
// at 12 dB, symmetry 50 %, no tone filters) on 5 and 10 kHz sines at -6 dBFS, run at the
// base rate or oversampled by 2, 4, 8 or 16, each plain and with the antiderivative's
// averaging; for each, the worst alias and the sum of all against the fundamental.
//
//     build/test/bench/krellform_aliasing_survey

#include "AliasSpectrum.h"
#include "OversampledShaper.h"

#include <cstdio>

namespace
{
    constexpr int blockSize = 512;
    constexpr int settleFrames = 16384;

    AliasSpectrum::Result measure (double sampleRate, double frequency, OversampledShaper::Method method)
    {
        OversampledShaper shaper;
        shaper.prepare (blockSize, method);
        const auto gain = juce::Decibels::decibelsToGain (12.0f);
        shaper.setCurve ({ gain, gain, 0.5f });

        const auto bin = AliasSpectrum::binNear (frequency, sampleRate);
        auto audio = AliasSpectrum::sineOnBin (bin, 0.5f, 1, settleFrames + AliasSpectrum::numFrames);

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
            shaper.process (audio.getWritePointer (0, start), juce::jmin (blockSize, audio.getNumSamples() - start));

        return AliasSpectrum::measure (audio.getReadPointer (0) + settleFrames, bin);
    }
}

int main()
{
    std::printf ("%-9s %-8s %-22s %12s %12s\n", "rate", "sine", "method", "worst (dB)", "sum (dB)");

    for (auto rate : { 44100.0, 48000.0, 96000.0 })
        for (auto frequency : { 5000.0, 10000.0 })
            for (int doublings = 0; doublings <= OversampledShaper::numDoublings; ++doublings)
                for (auto antiderivative : { false, true })
                {
                    const auto result = measure (rate, frequency, { doublings, antiderivative });
                    const auto method = juce::String (1 << doublings) + "x" + (antiderivative ? ", antiderivative" : "");
                    std::printf ("%-9.0f %-8.0f %-22s %12.1f %12.1f\n", rate, frequency, method.toRawUTF8(),
                                 result.worstAliasDb, result.aliasSumDb);
                }

    return 0;
}
