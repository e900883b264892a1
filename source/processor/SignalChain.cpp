#include "KrellformAudioProcessor.h"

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

void KrellformAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Hosts set these before preparing; doing it here too keeps getSampleRate() the rate
    // of the last preparation for any caller.
    setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);

    const juce::dsp::ProcessSpec spec { sampleRate,
                                        static_cast<juce::uint32> (samplesPerBlock),
                                        static_cast<juce::uint32> (getTotalNumOutputChannels()) };

    ToneFilters::prepareButterworth (butterworthHighPass, spec);
    ToneFilters::prepareButterworth (butterworthLowPass, spec);

    wetBuffer.setSize (juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels(), 1),
                       juce::jmax (samplesPerBlock, 1));
}

void KrellformAudioProcessor::releaseResources()
{
}

KrellformAudioProcessor::BlockSettings KrellformAudioProcessor::takeBlockSettings() const
{
    return { getSampleRate(),
             mixParam->get() / 100.0f,
             juce::Decibels::decibelsToGain (gainInParam->get(), levelFloorDb),
             juce::Decibels::decibelsToGain (gainOutParam->get(), levelFloorDb),
             juce::Decibels::decibelsToGain (driveParam->get()),
             juce::Decibels::decibelsToGain (drive2Param->get()),
             toneParam->get(),
             tonePostParam->get(),
             symmetryParam->get() / 100.0f,
             filterModeParam->get() };
}

void KrellformAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        silenceNonFinite (buffer.getWritePointer (channel), buffer.getNumSamples());

    const auto settings = takeBlockSettings();

    // Not prepared yet: there is no rate to design filters for, so pass the audio through.
    if (settings.sampleRate <= 0.0)
        return;

    if (settings.filterMode == 0)
    {
        ToneFilters::setLegacyCoefficients (legacyHighPass, legacyLowPass, settings.sampleRate,
                                            settings.tone, settings.tonePost);
    }
    else
    {
        const auto order = settings.filterMode;

        if (settings.tone > 0)
        {
            restartOnOrderChange (butterworthHighPass, highPassOrder, order);
            ToneFilters::designButterworthHighPass (butterworthHighPass, (float) settings.tone, settings.sampleRate, order);
        }

        restartOnOrderChange (butterworthLowPass, lowPassOrder, order);
        ToneFilters::designButterworthLowPass (butterworthLowPass, (float) settings.tonePost, settings.sampleRate, order);
    }

    const auto capacity = wetBuffer.getNumSamples();

    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
        processSpan (buffer, start, juce::jmin (capacity, buffer.getNumSamples() - start), settings);
}

void KrellformAudioProcessor::processSpan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                           const BlockSettings& settings)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), wetBuffer.getNumChannels());
    const auto numWaveshapedChannels = juce::jmin (getTotalNumInputChannels(), 2, numChannels);

    for (int channel = 0; channel < numChannels; ++channel)
        wetBuffer.copyFrom (channel, 0, buffer, channel, startSample, numSamples);

    auto wet = juce::dsp::AudioBlock<float> (wetBuffer).getSubsetChannelBlock (0, (size_t) numChannels)
                                                       .getSubBlock (0, (size_t) numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        wetBuffer.applyGain (channel, 0, numSamples, settings.inputGain);

        // Only a gain above 1 can take a finite sample beyond the float range.
        if (settings.inputGain > 1.0f)
            silenceNonFinite (wetBuffer.getWritePointer (channel), numSamples);
    }

    if (settings.filterMode != 0 && settings.tone > 0)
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

void KrellformAudioProcessor::applyWaveshaping (float* samples, int numSamples, int channel,
                                                const BlockSettings& settings)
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
            x = legacyHighPass[channel].processSample (x);

        if (hardClipOn)
            x = juce::jlimit (-1.0f, 1.0f, x * settings.drive);

        if (softClipOn)
        {
            const auto saturated = static_cast<float> (std::atan (static_cast<double> (x * settings.drive2)));
            x = juce::jlimit (symmetry - 1.0f, symmetry, saturated);
        }

        x = x < 0.0f ? x * (1.0f - symmetry) : x * symmetry;

        if (legacyMode)
            x = legacyLowPass[channel].processSample (x);

        samples[i] = x;
    }
}
