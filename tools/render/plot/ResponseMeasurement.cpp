#include "ResponseMeasurement.h"

#include "AliasSpectrum.h"

#include <cmath>
#include <complex>

namespace ResponseMeasurement
{
    namespace
    {
        constexpr double twoPi = 6.283185307179586;

        // A steady sine, held long enough for the filters to settle before it is measured.
        struct Segment
        {
            double frequency;
            double amplitude;
            int settleFrames;
            int measuredFrames;
        };

        double decibels (double gain)
        {
            return juce::Decibels::gainToDecibels (gain, silenceDb);
        }

        int framesIn (double seconds, double sampleRate)
        {
            return juce::jmax (1, juce::roundToInt (seconds * sampleRate));
        }

        // Plays the segments one after the other into both channels, with the sine's phase
        // running on across them, through the processor in blocks of blockSize frames as
        // one stream; hands every measured frame to measure (segment, frame within its
        // measured part, input sample, output samples).
        template <typename Measure>
        void play (juce::AudioProcessor& processor, double sampleRate, int blockSize, const std::vector<Segment>& segments,
                   Measure&& measure)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            std::vector<float> input ((size_t) blockSize);
            std::vector<size_t> segmentOfFrame ((size_t) blockSize);
            std::vector<int> measuredFrame ((size_t) blockSize);
            juce::MidiBuffer noMidi;
            size_t segment = 0;
            int frameInSegment = 0;
            double phase = 0.0;

            while (segment < segments.size())
            {
                int numFrames = 0;

                for (; numFrames < blockSize && segment < segments.size(); ++numFrames)
                {
                    const auto& playing = segments[segment];
                    const auto frame = (size_t) numFrames;
                    input[frame] = (float) (playing.amplitude * std::sin (phase));
                    phase = std::fmod (phase + twoPi * playing.frequency / sampleRate, twoPi);
                    segmentOfFrame[frame] = segment;
                    measuredFrame[frame] = frameInSegment - playing.settleFrames;

                    if (++frameInSegment == playing.settleFrames + playing.measuredFrames)
                    {
                        ++segment;
                        frameInSegment = 0;
                    }
                }

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, numFrames);

                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, input.data(), numFrames);

                processor.processBlock (block, noMidi);

                for (int i = 0; i < numFrames; ++i)
                {
                    const auto frame = (size_t) i;

                    if (measuredFrame[frame] >= 0)
                        measure (segmentOfFrame[frame], measuredFrame[frame], input[frame],
                                 std::array<float, 2> { block.getSample (0, i), block.getSample (1, i) });
                }
            }
        }
    }

    std::vector<TransferPoint> measureTransfer (juce::AudioProcessor& processor, double sampleRate, int blockSize)
    {
        // Each step is a small change from the last, so a short settling time suffices;
        // the first starts from silence. Twenty cycles show every phase of the tone.
        const auto firstSettle = framesIn (0.5, sampleRate), settle = framesIn (0.04, sampleRate);
        const auto measured = framesIn (0.02, sampleRate);
        std::vector<Segment> segments;
        std::vector<TransferPoint> points;

        for (int step = 0; lowestToneDb + step * toneStepDb <= highestToneDb; ++step)
        {
            const auto level = lowestToneDb + step * toneStepDb;
            segments.push_back ({ toneFrequency, juce::Decibels::decibelsToGain (level), step == 0 ? firstSettle : settle,
                                  measured });
            points.push_back ({ level, {}, {} });
        }

        std::vector<std::array<float, 2>> highest (points.size()), lowest (points.size());

        play (processor, sampleRate, blockSize, segments, [&] (size_t segment, int, float, std::array<float, 2> output) {
            for (size_t channel = 0; channel < 2; ++channel)
            {
                highest[segment][channel] = juce::jmax (highest[segment][channel], output[channel]);
                lowest[segment][channel] = juce::jmin (lowest[segment][channel], output[channel]);
            }
        });

        for (size_t i = 0; i < points.size(); ++i)
            for (size_t channel = 0; channel < 2; ++channel)
            {
                points[i].positiveDb[channel] = decibels (highest[i][channel]);
                points[i].negativeDb[channel] = decibels (-lowest[i][channel]);
            }

        return points;
    }

    std::vector<ResponsePoint> measureResponse (juce::AudioProcessor& processor, double sampleRate, int blockSize)
    {
        const auto highest = highestFrequencyRatio * sampleRate;
        const auto amplitude = juce::Decibels::decibelsToGain (responseLevelDb);
        std::vector<Segment> segments;
        std::vector<ResponsePoint> points;

        // Eight cycles settle and eight are measured, for no less than 20 and 10 ms; the
        // first sine starts from silence and gets longer.
        for (int step = 0; lowestFrequency * std::exp2 ((double) step / pointsPerOctave) <= highest; ++step)
        {
            const auto frequency = lowestFrequency * std::exp2 ((double) step / pointsPerOctave);
            const auto cycles = 8.0 / frequency;
            segments.push_back ({ frequency, amplitude, framesIn (juce::jmax (cycles, step == 0 ? 0.3 : 0.02), sampleRate),
                                  framesIn (juce::jmax (cycles, 0.01), sampleRate) });
            points.push_back ({ frequency, {} });
        }

        // The component at the sine's own frequency, under a Hann window so that the
        // sine's image and any harmonics the chain adds leak nothing into it.
        struct Components
        {
            std::complex<double> input;
            std::array<std::complex<double>, 2> output;
        };

        std::vector<Components> components (points.size());

        play (processor, sampleRate, blockSize, segments, [&] (size_t segment, int frame, float input, std::array<float, 2> output) {
            const auto& measured = segments[segment];
            const auto window = 0.5 - 0.5 * std::cos (twoPi * (frame + 0.5) / measured.measuredFrames);
            const auto turn = std::polar (window, -twoPi * measured.frequency * frame / sampleRate);
            auto& sums = components[segment];
            sums.input += turn * (double) input;

            for (size_t channel = 0; channel < 2; ++channel)
                sums.output[channel] += turn * (double) output[channel];
        });

        for (size_t i = 0; i < points.size(); ++i)
            for (size_t channel = 0; channel < 2; ++channel)
                points[i].gainDb[channel] = decibels (std::abs (components[i].output[channel]) / std::abs (components[i].input));

        return points;
    }

    Aliasing measureAliasing (juce::AudioProcessor& processor, double sampleRate, int blockSize)
    {
        const auto bin = AliasSpectrum::binNear (aliasToneFrequency, sampleRate);
        const auto settleFrames = framesIn (1.0, sampleRate);
        auto audio = AliasSpectrum::sineOnBin (bin, (float) juce::Decibels::decibelsToGain (aliasToneDb), 2,
                                               settleFrames + AliasSpectrum::numFrames);
        juce::MidiBuffer noMidi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (blockSize, audio.getNumSamples() - start));
            processor.processBlock (block, noMidi);
        }

        const auto* measured = audio.getReadPointer (0) + settleFrames;
        const auto power = AliasSpectrum::powerSpectrumOf (measured);
        Aliasing aliasing { {}, AliasSpectrum::measure (measured, bin).worstAliasDb };
        // A full-scale sine on a band holds numFrames / 2 in it.
        const auto fullScale = 0.25 * (double) AliasSpectrum::numFrames * AliasSpectrum::numFrames;

        for (int b = 1; b < (int) power.size(); ++b)
            aliasing.bands.push_back ({ b * sampleRate / AliasSpectrum::numFrames,
                                        10.0 * std::log10 (juce::jmax (power[(size_t) b] / fullScale, 1.0e-20)),
                                        AliasSpectrum::isHarmonic (b, bin) });

        return aliasing;
    }
}
