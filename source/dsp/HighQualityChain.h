#pragma once

#include "OversampledShaper.h"
#include "SignalChain.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <optional>

// The wet path of the legacy chain with its drives oversampled and anti-aliased: input
// gain, high-pass, the curve of hard clip, arctangent window and scaler at sixteen times
// the rate, low-pass, then the mix with the dry signal delayed to meet the wet one, and the
// output gain. The tone filters run at the base rate with the legacy designs, so the
// response below the clips is the legacy one.
class HighQualityChain
{
public:
    static constexpr int latencySamples = OversampledShaper::latencySamples;

    HighQualityChain();

    // Allocates; not for the audio thread.
    void prepare (int samplesPerBlock, int numInputChannels, int numOutputChannels);

    // Silence in every memory, as if the chain had been fed silence for ever.
    void reset() noexcept;

    // Channels from numInputChannels on are expected cleared by the caller.
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, const SignalChain::Settings& settings) noexcept;

private:
    // One second-order section in direct form I, for one channel, in double
    // precision: at 20 Hz its poles sit so close to 1 that a float recursion's rounding,
    // amplified by up to 115 dB below the cutoff, comes out as a rumble the clips spread.
    struct Biquad
    {
        double coefficients[5] { 1.0, 0.0, 0.0, 0.0, 0.0 };
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

        void clear() noexcept
        {
            x1 = x2 = y1 = y2 = 0.0;
        }
    };

    struct Channel
    {
        Biquad highPass, lowPass;
        OversampledShaper shaper;
        // The dry input of the last latencySamples frames, oldest first, then this span's.
        std::vector<float> dry;
    };

    // The same section over both channels in one loop, their recursions overlapping.
    static void runBoth (Biquad Channel::*filter, Channel& left, Channel* right, float* leftSamples, float* rightSamples,
                         int numSamples) noexcept;

    void design (const SignalChain::Settings& settings) noexcept;
    void processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numLanes,
                      const SignalChain::Settings& settings) noexcept;

    static constexpr int maxChannels = 2;
    std::array<Channel, maxChannels> channels;
    juce::dsp::IIR::Coefficients<float> highPassDesign, lowPassDesign;
    std::optional<std::tuple<double, int, int, FilterMode>> designedFor;
    juce::AudioBuffer<float> wetBuffer;

    JUCE_DECLARE_NON_COPYABLE (HighQualityChain)
};
