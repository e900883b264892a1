#pragma once

#include "KrellformAudioProcessor.h"

#include <cmath>

// The first chain's filters.
//
// A value that stops being finite inside a filter (an overflow from absurdly large
// input) would poison its memory and every later sample. Both filter kinds below reset
// their memory at the sample where it would first reach the output, the next or the one
// after, and give silence for that sample; for finite values they compute exactly what
// the framework's filters compute. The check is on a value already in a register, which
// costs nothing measurable.

// One channel of a Butterworth filter: the framework's transposed direct form II, with
// the same arithmetic, for a section kept in second-order form (b0, b1, b2, a1, a2).
class ButterworthSection
{
public:
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    explicit ButterworthSection (Coefficients::Ptr sharedCoefficients) noexcept
        : coefficients (std::move (sharedCoefficients))
    {
    }

    void prepare (const juce::dsp::ProcessSpec&) noexcept
    {
        reset();
    }
    void reset() noexcept
    {
        memory1 = memory2 = 0.0f;
    }

    template <typename ProcessContext>
    void process (const ProcessContext& context) noexcept
    {
        const auto& input = context.getInputBlock();
        auto&& output = context.getOutputBlock();
        jassert (coefficients->coefficients.size() == 5 && !context.isBypassed);

        const auto* c = coefficients->getRawCoefficients();
        const auto b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
        const auto* source = input.getChannelPointer (0);
        auto* destination = output.getChannelPointer (0);
        auto m1 = memory1, m2 = memory2;

        for (size_t i = 0; i < input.getNumSamples(); ++i)
        {
            const auto x = source[i];
            const auto y = (x * b0) + m1;

            if (!std::isfinite (y))
            {
                m1 = m2 = 0.0f;
                destination[i] = 0.0f;
                continue;
            }

            destination[i] = y;
            m1 = (x * b1) - (y * a1) + m2;
            m2 = (x * b2) - (y * a2);
        }

        // As the framework's filter does at the end of every block.
        juce::dsp::util::snapToZero (m1);
        juce::dsp::util::snapToZero (m2);
        memory1 = m1;
        memory2 = m2;
    }

private:
    Coefficients::Ptr coefficients;
    float memory1 = 0.0f, memory2 = 0.0f;
};

// Filter modes 1 and 2: one shared coefficient set, one mono section per channel.
using ButterworthFilter = juce::dsp::ProcessorDuplicator<ButterworthSection, ButterworthSection::Coefficients>;

// Filter mode 0. Its memory is never reset otherwise, on purpose.
class LegacyFilter : public juce::IIRFilter
{
public:
    // The framework's raw single-sample step (processSingleSampleRaw, which takes no
    // lock), here so that it can be checked without reloading the memory.
    float processSample (float x) noexcept
    {
        const auto* c = coefficients.coefficients;
        auto y = c[0] * x + v1;

        if (!std::isfinite (y))
        {
            v1 = v2 = 0.0f;
            return 0.0f;
        }

        JUCE_SNAP_TO_ZERO (y);
        v1 = c[1] * x - c[3] * y + v2;
        v2 = c[2] * x - c[4] * y;
        return y;
    }
};

// Gives the filter one mono section per channel with cleared memory.
void prepareButterworth (ButterworthFilter& filter, const juce::dsp::ProcessSpec& processing);

// The signal chain as the processor first computed it: one channel at a time, sample by
// sample, the library arctangent, the framework's filters. The fast chain must give the
// same bits; tests and the benchmark run both on the same settings.
class ReferenceChain
{
public:
    // As the processor's prepareToPlay, for the processor's channel counts.
    void prepare (const KrellformAudioProcessor& settingsFrom, double sampleRate, int samplesPerBlock);

    // As the processor's processBlock, with the parameters the processor holds now.
    void process (const KrellformAudioProcessor& settingsFrom, juce::AudioBuffer<float>& buffer);

private:
    struct BlockSettings
    {
        double sampleRate;
        float mix, inputGain, outputGain, hardClipGain, softClipGain;
        int highPassFrequency, lowPassFrequency;
        float symmetry;
        int filterMode;
    };

    static BlockSettings takeBlockSettings (const KrellformAudioProcessor& settingsFrom, double sampleRate);
    void processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numInputChannels,
                      const BlockSettings& settings);
    void applyWaveshaping (float* samples, int numSamples, int channel, const BlockSettings& settings);

    double preparedRate = 0.0;
    ButterworthFilter butterworthHighPass;
    ButterworthFilter butterworthLowPass;
    LegacyFilter legacyHighPass[2];
    LegacyFilter legacyLowPass[2];
    juce::AudioBuffer<float> wetBuffer;
    int highPassOrder = 0;
    int lowPassOrder = 0;
};
