#include "ReferenceChain.h"

#include "ToneFilters.h"

#include <cmath>

namespace
{
    // At or below this level the two gains are silence. The drives keep the framework's
    // default floor, which their 0 to 50 dB range never reaches.
    constexpr float levelFloorDb = -50.0f;

    // The framework's filter clears its memory when its design order changes; the designs
    // here keep one coefficient count for both orders, so the chain does it instead.
    void restartOnOrderChange (ButterworthFilter& filter, int& lastOrder, int order) noexcept
    {
        if (order != lastOrder)
        {
            filter.reset();
            lastOrder = order;
        }
    }

    bool lastSampleIsFinite (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        if (block.getNumSamples() == 0)
            return true;

        for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
            if (! std::isfinite (block.getSample ((int) channel, (int) block.getNumSamples() - 1)))
                return false;

        return true;
    }

    // A single NaN or infinite input would otherwise leave a filter's memory non-finite
    // and the plug-in silent or NaN until reloaded. Finite signals never trigger this.
    void clearIfPoisoned (ButterworthFilter& filter, const juce::dsp::AudioBlock<float>& filtered) noexcept
    {
        if (! lastSampleIsFinite (filtered))
            filter.reset();
    }

    void clearIfPoisoned (LegacyFilter& filter) noexcept
    {
        if (! filter.hasFiniteMemory())
            filter.reset();
    }
}

void prepareButterworth (ButterworthFilter& filter, const juce::dsp::ProcessSpec& spec)
{
    ToneFilters::makePassThrough (*filter.state);
    filter.prepare (spec);
}

void ReferenceChain::prepare (const KrellformAudioProcessor& settingsFrom, double sampleRate, int samplesPerBlock)
{
    preparedRate = sampleRate;

    const juce::dsp::ProcessSpec spec { sampleRate,
                                        static_cast<juce::uint32> (samplesPerBlock),
                                        static_cast<juce::uint32> (settingsFrom.getTotalNumOutputChannels()) };

    prepareButterworth (butterworthHighPass, spec);
    prepareButterworth (butterworthLowPass, spec);

    wetBuffer.setSize (juce::jmax (settingsFrom.getTotalNumInputChannels(), settingsFrom.getTotalNumOutputChannels(), 1),
                       juce::jmax (samplesPerBlock, 1));
}

ReferenceChain::BlockSettings ReferenceChain::takeBlockSettings (const KrellformAudioProcessor& p, double sampleRate)
{
    return { sampleRate,
             p.mixParam->get() / 100.0f,
             juce::Decibels::decibelsToGain (p.gainInParam->get(), levelFloorDb),
             juce::Decibels::decibelsToGain (p.gainOutParam->get(), levelFloorDb),
             juce::Decibels::decibelsToGain (p.driveParam->get()),
             juce::Decibels::decibelsToGain (p.drive2Param->get()),
             p.toneParam->get(),
             p.tonePostParam->get(),
             p.symmetryParam->get() / 100.0f,
             p.filterModeParam->get() };
}

void ReferenceChain::process (const KrellformAudioProcessor& settingsFrom, juce::AudioBuffer<float>& buffer)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numInputChannels = settingsFrom.getTotalNumInputChannels();

    for (auto channel = numInputChannels; channel < settingsFrom.getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    const auto settings = takeBlockSettings (settingsFrom, preparedRate);

    // Not prepared yet: there is no rate to design filters for, so pass the audio through.
    if (settings.sampleRate <= 0.0)
        return;

    if (settings.filterMode == 0)
    {
        if (settings.tone > 0)
            for (auto& filter : legacyHighPass)
                filter.setCoefficients (ToneFilters::legacyHighPass (settings.sampleRate, settings.tone));

        for (auto& filter : legacyLowPass)
            filter.setCoefficients (ToneFilters::legacyLowPass (settings.sampleRate, settings.tonePost));
    }
    else
    {
        const auto order = settings.filterMode;

        if (settings.tone > 0)
        {
            restartOnOrderChange (butterworthHighPass, highPassOrder, order);
            ToneFilters::designButterworthHighPass (*butterworthHighPass.state, (float) settings.tone, settings.sampleRate, order);
        }

        restartOnOrderChange (butterworthLowPass, lowPassOrder, order);
        ToneFilters::designButterworthLowPass (*butterworthLowPass.state, (float) settings.tonePost, settings.sampleRate, order);
    }

    const auto capacity = wetBuffer.getNumSamples();

    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
        processSpan (buffer, start, juce::jmin (capacity, buffer.getNumSamples() - start), numInputChannels, settings);

    for (auto& filter : legacyHighPass)
        clearIfPoisoned (filter);

    for (auto& filter : legacyLowPass)
        clearIfPoisoned (filter);
}

void ReferenceChain::processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                  int numInputChannels, const BlockSettings& settings)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels());
    const auto numWaveshapedChannels = juce::jmin (numInputChannels, 2, numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        wetBuffer.copyFrom (channel, 0, buffer, channel, startSample, numSamples);

    auto wet = juce::dsp::AudioBlock<float> (wetBuffer).getSubsetChannelBlock (0, (size_t) numChannels)
                                                       .getSubBlock (0, (size_t) numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        wetBuffer.applyGain (channel, 0, numSamples, settings.inputGain);

    if (settings.filterMode != 0 && settings.tone > 0)
    {
        butterworthHighPass.process (juce::dsp::ProcessContextReplacing<float> (wet));
        clearIfPoisoned (butterworthHighPass, wet);
    }

    for (int channel = 0; channel < numWaveshapedChannels; ++channel)
        applyWaveshaping (wetBuffer.getWritePointer (channel), numSamples, channel, settings);

    if (settings.filterMode != 0)
    {
        butterworthLowPass.process (juce::dsp::ProcessContextReplacing<float> (wet));
        clearIfPoisoned (butterworthLowPass, wet);
    }

    for (int channel = 0; channel < numWaveshapedChannels; ++channel)
    {
        auto* dry = buffer.getWritePointer (channel, startSample);
        const auto* processed = wetBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
            dry[i] = dry[i] + (processed[i] - dry[i]) * settings.mix;
    }

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.applyGain (channel, startSample, numSamples, settings.outputGain);
}

void ReferenceChain::applyWaveshaping (float* samples, int numSamples, int channel, const BlockSettings& settings)
{
    const auto legacyMode = settings.filterMode == 0;
    const auto legacyHighPassOn = legacyMode && settings.tone > 0;
    const auto hardClipOn = settings.drive > 1.0f;
    const auto softClipOn = settings.drive2 > 1.0f;
    const auto symmetry = settings.symmetry;

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = samples[i];

        if (legacyHighPassOn)
            x = legacyHighPass[channel].processSingleSampleRaw (x);

        if (hardClipOn)
            x = juce::jlimit (-1.0f, 1.0f, x * settings.drive);

        if (softClipOn)
        {
            const auto saturated = static_cast<float> (std::atan (static_cast<double> (x * settings.drive2)));
            x = juce::jlimit (symmetry - 1.0f, symmetry, saturated);
        }

        x = x < 0.0f ? x * (1.0f - symmetry) : x * symmetry;

        if (legacyMode)
            x = legacyLowPass[channel].processSingleSampleRaw (x);

        samples[i] = x;
    }
}
