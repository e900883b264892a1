/*
 * Runs a block of audio through gain, high-pass, shaper and low-pass, and blends the result with
 * the untouched signal delayed by latencySamples. process redesigns the filters when their
 * settings change, then cuts the buffer into spans no longer than the prepared capacity. In each
 * span the wet signal is worked on in wetBuffer while each channel's dry buffer keeps the delayed
 * original. Filter memories, shaper state and dry history carry over from span to span, so spans
 * have to be processed in order.
 */
#include "HighQualityChain.h"

#include "ToneFilters.h"

#include <cmath>
#include <cstring>

namespace
{
    // Larger wet samples are held here, where no stable tone filter can overflow a float.
    constexpr float wetLimit = 1.0e9f;

    // Four lanes, the width every processor has; the same arithmetic on a lane as on a float.
    using Four = float __attribute__ ((vector_size (16)));

    // On a Four the comparison and the selection work lane by lane, so one bad sample does not
    // silence its neighbours. The test relies on IEEE arithmetic: with finite-math-only
    // optimisation the compiler may take x - x as 0 and let NaNs through.
    template <typename Value>
    Value finiteOrZero (Value x) noexcept
    {
        // x - x is 0 exactly when x is finite: infinities and NaNs give NaN.
        return x - x == Value {} ? x : Value {};
    }

    // samples[i] = rule (samples[i], other[i]), four at a time.
    template <typename Rule>
    void combine (float* samples, const float* other, int numSamples, Rule rule) noexcept
    {
        // rule is called with Four here and with float for the last few samples, so it has to
        // accept both. samples and other may be the same pointer, because both are loaded before
        // the store.
        int i = 0;

        for (; i + 4 <= numSamples; i += 4)
        {
            Four x, y;
            std::memcpy (&x, samples + i, sizeof (x));
            std::memcpy (&y, other + i, sizeof (y));
            x = rule (x, y);
            std::memcpy (samples + i, &x, sizeof (x));
        }

        for (; i < numSamples; ++i)
            samples[i] = rule (samples[i], other[i]);
    }

    void silenceNonFinite (float* samples, int numSamples) noexcept
    {
        combine (samples, samples, numSamples, [] (auto x, auto) { return finiteOrZero (x); });
    }
}

HighQualityChain::HighQualityChain()
{
    ToneFilters::makePassThrough (highPassDesign);
    ToneFilters::makePassThrough (lowPassDesign);
}

// Runs the section that filter points to, in one channel or in two. A null right means one
// channel, and rightSamples is then not touched.
void HighQualityChain::runBoth (Biquad Channel::*filter, Channel& left, Channel* right, float* leftSamples,
                                float* rightSamples, int numSamples) noexcept
{
    const auto step = [] (Biquad& f, float& sample) {
        const auto [b0, b1, b2, a1, a2] = f.coefficients;
        const auto in = (double) sample;
        // All but the last output's term first: the recursion waits on one multiply and
        // one subtraction a sample.
        const auto rest = b0 * in + b1 * f.x1 + b2 * f.x2 - a2 * f.y2;
        const auto out = rest - a1 * f.y1;
        // The older memories are moved first; the other way round, x2 would receive the current
        // input.
        f.x2 = f.x1;
        f.x1 = in;
        f.y2 = f.y1;
        f.y1 = out;
        sample = (float) out;
    };

    // Copies, which the loop keeps in registers: the two channels' sections could be one
    // object as far as the compiler knows.
    auto l = left.*filter;

    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
            step (l, leftSamples[i]);

        left.*filter = l;
        return;
    }

    auto r = right->*filter;

    // Neither channel's recursion depends on the other, so the processor can overlap them while
    // each waits on its own last output.
    for (int i = 0; i < numSamples; ++i)
    {
        step (l, leftSamples[i]);
        step (r, rightSamples[i]);
    }

    // Without writing the copies back, the next span would start from old memories.
    left.*filter = l;
    right->*filter = r;
}

void HighQualityChain::prepare (int samplesPerBlock, int numInputChannels, int numOutputChannels)
{
    // At least 1, because process steps by the capacity and takes 0 to mean that prepare has not
    // run.
    const auto capacity = juce::jmax (samplesPerBlock, 1);

    for (auto& channel : channels)
    {
        channel.shaper.prepare (capacity);
        // The first latencySamples entries hold the history, and the current span is written after
        // them.
        channel.dry.assign ((std::size_t) (latencySamples + capacity), 0.0f);
    }

    // process may not be asked for more lanes than there are channels here.
    wetBuffer.setSize (juce::jmax (numInputChannels, numOutputChannels, 1), capacity);
    reset();
}

// designedFor is left as it is, so the next process call with the same settings does not design
// again and relies on the coefficients outlasting this reset.
void HighQualityChain::reset() noexcept
{
    for (auto& channel : channels)
    {
        channel.highPass.clear();
        channel.lowPass.clear();
        channel.shaper.reset();
        std::fill (channel.dry.begin(), channel.dry.end(), 0.0f);
    }
}

void HighQualityChain::design (const SignalChain::Settings& settings) noexcept
{
    const auto setBoth = [this] (Biquad Channel::*filter, const float* c) {
        for (auto& channel : channels)
            std::copy_n (c, 5, (channel.*filter).coefficients);
    };

    if (settings.filterMode == FilterMode::legacy)
    {
        // A frequency of 0 or less switches the high-pass off in processSpan, but a design is
        // still made, for 1 instead.
        setBoth (&Channel::highPass, ToneFilters::legacyHighPass (settings.sampleRate, juce::jmax (settings.highPassFrequency, 1)).coefficients);
        setBoth (&Channel::lowPass, ToneFilters::legacyLowPass (settings.sampleRate, settings.lowPassFrequency).coefficients);
        return;
    }

    const auto order = settings.filterMode == FilterMode::butterworth6dB ? 1 : 2;
    ToneFilters::designButterworthHighPass (highPassDesign, (float) juce::jmax (settings.highPassFrequency, 1), settings.sampleRate, order);
    ToneFilters::designButterworthLowPass (lowPassDesign, (float) settings.lowPassFrequency, settings.sampleRate, order);
    setBoth (&Channel::highPass, highPassDesign.getRawCoefficients());
    setBoth (&Channel::lowPass, lowPassDesign.getRawCoefficients());
}

void HighQualityChain::process (juce::AudioBuffer<float>& buffer, int numInputChannels, const SignalChain::Settings& settings) noexcept
{
    const auto capacity = wetBuffer.getNumSamples();

    if (settings.sampleRate <= 0.0 || capacity == 0)
        return;

    // Only what shapes the filters is compared; gains, symmetry and mix are read afresh on every
    // call.
    const auto inputs = std::make_tuple (settings.sampleRate, settings.highPassFrequency, settings.lowPassFrequency, settings.filterMode);

    // An empty designedFor differs from any inputs, so the first call always designs. A changed
    // frequency keeps the memories and the filter runs on from them; only a change of mode clears
    // them.
    if (designedFor != inputs)
    {
        // A new design starts from silence: one mode's memories mean nothing to another.
        if (designedFor.has_value() && std::get<3> (*designedFor) != settings.filterMode)
            for (auto& channel : channels)
            {
                channel.highPass.clear();
                channel.lowPass.clear();
            }

        design (settings);
        designedFor = inputs;
    }

    for (auto& channel : channels)
        channel.shaper.setCurve ({ settings.hardClipGain, settings.softClipGain, settings.symmetry });

    const auto numLanes = juce::jmin (numInputChannels, maxChannels, buffer.getNumChannels());

    // With a capacity of 512, a buffer of 1200 samples is handled as spans of 512, 512 and 176.
    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
        processSpan (buffer, start, juce::jmin (capacity, buffer.getNumSamples() - start), numLanes, settings);
}

void HighQualityChain::processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numLanes,
                                    const SignalChain::Settings& settings) noexcept
{
    if (numLanes > 0)
    {
        for (int lane = 0; lane < numLanes; ++lane)
        {
            auto& channel = channels[(std::size_t) lane];
            auto* samples = buffer.getWritePointer (lane, startSample);
            auto* wet = wetBuffer.getWritePointer (lane);

            // This comes before both copies: a NaN reaching a filter's memories would feed back
            // into every later output, and one in the dry history would surface latencySamples
            // later.
            silenceNonFinite (samples, numSamples);
            std::memcpy (channel.dry.data() + latencySamples, samples, (std::size_t) numSamples * sizeof (float));
            std::memcpy (wet, samples, (std::size_t) numSamples * sizeof (float));

            combine (wet, wet, numSamples, [gain = settings.inputGain] (auto x, auto) {
                using Value = decltype (x);
                const auto limit = Value {} + wetLimit;
                // A product that overflows to infinity becomes 0, while a large finite one is held
                // at the limit: 2e8 times 10 gives 1e9, but 3e38 times 4 gives 0.
                x = finiteOrZero (x * gain);
                x = x < -limit ? -limit : x;
                return x > limit ? limit : x;
            });
        }

        auto* right = numLanes == 2 ? &channels[1] : nullptr;
        auto* rightWet = numLanes == 2 ? wetBuffer.getWritePointer (1) : nullptr;

        if (settings.highPassFrequency > 0)
            runBoth (&Channel::highPass, channels[0], right, wetBuffer.getWritePointer (0), rightWet, numSamples);

        for (int lane = 0; lane < numLanes; ++lane)
            channels[(std::size_t) lane].shaper.process (wetBuffer.getWritePointer (lane), numSamples);

        runBoth (&Channel::lowPass, channels[0], right, wetBuffer.getWritePointer (0), rightWet, numSamples);
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto& channel = channels[(std::size_t) lane];
        auto* samples = buffer.getWritePointer (lane, startSample);
        const auto* wet = wetBuffer.getReadPointer (lane);

        // The dry signal as it was latencySamples ago, to meet the wet one.
        const auto* dry = channel.dry.data();

        std::memcpy (samples, wet, (std::size_t) numSamples * sizeof (float));
        // dry[i] is the input from latencySamples before samples[i]. A mix of 0 leaves it alone;
        // with dry 0.4, wet 0.8 and a mix of 0.25 the result is 0.5.
        combine (samples, dry, numSamples, [mix = settings.mix] (auto wetSample, auto drySample) {
            return drySample + (wetSample - drySample) * mix;
        });

        // Keeps the newest latencySamples inputs as history for the next span. The two ranges
        // overlap when the span is shorter than the latency, hence memmove.
        std::memmove (channel.dry.data(), channel.dry.data() + numSamples, (std::size_t) latencySamples * sizeof (float));
    }

    // This covers every channel of the buffer, including those beyond the lanes, which get the
    // output gain alone. Non-finite samples are removed after the gain because the gain itself can
    // overflow, and because those extra channels have not been checked before.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        buffer.applyGain (channel, startSample, numSamples, settings.outputGain);
        silenceNonFinite (buffer.getWritePointer (channel, startSample), numSamples);
    }
}
