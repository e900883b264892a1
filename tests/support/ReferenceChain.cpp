#include "ReferenceChain.h"
#include "ParameterSet.h"

#include "ToneFilters.h"

#include <cmath>

namespace
{
    // At or below this level the two gains are silence. The drives keep the framework's
    // default floor, which their 0 to 50 dB range never reaches.
    constexpr float levelFloorDb = -50.0f;

    // A filter's memory restarts when its design order changes; the designs keep one
    // coefficient count for both orders, so the chain does it.
    void restartOnOrderChange (ButterworthFilter& filter, int& lastOrder, int order) noexcept
    {
        if (order != lastOrder)
        {
            filter.reset();
            lastOrder = order;
        }
    }

    // A sample that is NaN or infinite, whether it came from the host or from an
    // overflow of the gains or the mix, is taken as silence where it appears.
    void silenceNonFinite (float* samples, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = std::isfinite (samples[i]) ? samples[i] : 0.0f;
    }
}

void prepareButterworth (ButterworthFilter& filter, const juce::dsp::ProcessSpec& processing)
{
    ToneFilters::makePassThrough (*filter.state);
    filter.prepare (processing);
}

void ReferenceChain::prepare (const KrellformAudioProcessor& settingsFrom, double sampleRate, int samplesPerBlock)
{
    preparedRate = sampleRate;

    const juce::dsp::ProcessSpec processing { sampleRate,
                                              static_cast<juce::uint32> (samplesPerBlock),
                                              static_cast<juce::uint32> (settingsFrom.getTotalNumOutputChannels()) };

    prepareButterworth (butterworthHighPass, processing);
    prepareButterworth (butterworthLowPass, processing);

    wetBuffer.setSize (juce::jmax (settingsFrom.getTotalNumInputChannels(), settingsFrom.getTotalNumOutputChannels(), 1),
                       juce::jmax (samplesPerBlock, 1));
}

ReferenceChain::BlockSettings ReferenceChain::takeBlockSettings (const KrellformAudioProcessor& p, double sampleRate)
{
    return { sampleRate,
             floatParameterOf (p, ParameterIndex::mix).get() / 100.0f,
             juce::Decibels::decibelsToGain (floatParameterOf (p, ParameterIndex::gainIn).get(), levelFloorDb),
             juce::Decibels::decibelsToGain (floatParameterOf (p, ParameterIndex::gainOut).get(), levelFloorDb),
             juce::Decibels::decibelsToGain (floatParameterOf (p, ParameterIndex::drive).get()),
             juce::Decibels::decibelsToGain (floatParameterOf (p, ParameterIndex::drive2).get()),
             intParameterOf (p, ParameterIndex::tone).get(),
             intParameterOf (p, ParameterIndex::tonePost).get(),
             floatParameterOf (p, ParameterIndex::symmetry).get() / 100.0f,
             intParameterOf (p, ParameterIndex::filterMode).get() };
}

void ReferenceChain::process (const KrellformAudioProcessor& settingsFrom, juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputChannels = settingsFrom.getTotalNumInputChannels();

    for (auto channel = numInputChannels; channel < settingsFrom.getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), buffer.getNumSamples());

    const auto settings = takeBlockSettings (settingsFrom, preparedRate);

    // Not prepared yet: there is no rate to design filters for, so pass the audio through.
    if (settings.sampleRate <= 0.0)
        return;

    if (settings.filterMode == 0)
    {
        if (settings.highPassFrequency > 0)
            for (auto& filter : legacyHighPass)
                filter.setCoefficients (ToneFilters::legacyHighPass (settings.sampleRate, settings.highPassFrequency));

        for (auto& filter : legacyLowPass)
            filter.setCoefficients (ToneFilters::legacyLowPass (settings.sampleRate, settings.lowPassFrequency));
    }
    else
    {
        const auto order = settings.filterMode;

        if (settings.highPassFrequency > 0)
        {
            restartOnOrderChange (butterworthHighPass, highPassOrder, order);
            ToneFilters::designButterworthHighPass (*butterworthHighPass.state, (float) settings.highPassFrequency, settings.sampleRate, order);
        }

        restartOnOrderChange (butterworthLowPass, lowPassOrder, order);
        ToneFilters::designButterworthLowPass (*butterworthLowPass.state, (float) settings.lowPassFrequency, settings.sampleRate, order);
    }

    const auto capacity = wetBuffer.getNumSamples();

    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
        processSpan (buffer, start, juce::jmin (capacity, buffer.getNumSamples() - start), numInputChannels, settings);
}

void ReferenceChain::processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                  int numInputChannels, const BlockSettings& settings)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels());
    const auto numWaveshapedChannels = juce::jmin (numInputChannels, 2, numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        wetBuffer.copyFrom (channel, 0, buffer, channel, startSample, numSamples);

    auto wet = juce::dsp::AudioBlock<float> (wetBuffer).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        wetBuffer.applyGain (channel, 0, numSamples, settings.inputGain);

        // Only a gain above 1 can take a finite sample beyond the float range.
        if (settings.inputGain > 1.0f)
            silenceNonFinite (wetBuffer.getWritePointer (channel), numSamples);
    }

    if (settings.filterMode != 0 && settings.highPassFrequency > 0)
        butterworthHighPass.process (juce::dsp::ProcessContextReplacing<float> (wet));

    for (int channel = 0; channel < numWaveshapedChannels; ++channel)
        applyWaveshaping (wetBuffer.getWritePointer (channel), numSamples, channel, settings);

    if (settings.filterMode != 0)
        butterworthLowPass.process (juce::dsp::ProcessContextReplacing<float> (wet));

    for (int channel = 0; channel < numWaveshapedChannels; ++channel)
    {
        auto* dry = buffer.getWritePointer (channel, startSample);
        const auto* processed = wetBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            dry[i] = dry[i] + (processed[i] - dry[i]) * settings.mix;
    }

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        buffer.applyGain (channel, startSample, numSamples, settings.outputGain);
        silenceNonFinite (buffer.getWritePointer (channel, startSample), numSamples);
    }
}

void ReferenceChain::applyWaveshaping (float* samples, int numSamples, int channel, const BlockSettings& settings)
{
    const auto legacyMode = settings.filterMode == 0;
    const auto legacyHighPassOn = legacyMode && settings.highPassFrequency > 0;
    const auto hardClipOn = settings.hardClipGain > 1.0f;
    const auto softClipOn = settings.softClipGain > 1.0f;
    const auto symmetry = settings.symmetry;

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = samples[i];

        if (legacyHighPassOn)
            x = legacyHighPass[channel].processSample (x);

        if (hardClipOn)
            x = juce::jlimit (-1.0f, 1.0f, x * settings.hardClipGain);

        if (softClipOn)
        {
            const auto saturated = static_cast<float> (std::atan (static_cast<double> (x * settings.softClipGain)));
            x = juce::jlimit (symmetry - 1.0f, symmetry, saturated);
        }

        x = x < 0.0f ? x * (1.0f - symmetry) : x * symmetry;

        if (legacyMode)
            x = legacyLowPass[channel].processSample (x);

        samples[i] = x;
    }
}
