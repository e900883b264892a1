/*
 * Runs one of two signal chains in place on each block, and crossfades when the wanted quality
 * changes. process() decides whether a fade starts, then hands the block to the current chain or
 * to processFading(), which may also finish the fade. Fade progress lives in fadePosition and
 * carries over between blocks, so prepare() must run first to size the scratch buffer and mark no
 * fade under way.
 */
#include "SwitchedChain.h"

void SwitchedChain::prepare (int samplesPerBlock, int numInputChannels, int numOutputChannels)
{
    legacy.prepare (samplesPerBlock, numInputChannels, numOutputChannels);
    high.prepare (samplesPerBlock, numInputChannels, numOutputChannels);
    // At least one frame, because processFading() steps through the block by this length and would
    // never advance on zero.
    incoming.setSize (juce::jmax (numInputChannels, numOutputChannels, 1), juce::jmax (samplesPerBlock, 1));
    fadePosition = fadeFrames;
}

void SwitchedChain::runChain (Quality quality, juce::AudioBuffer<float>& buffer, int numInputChannels,
                              const SignalChain::Settings& settings) noexcept
{
    if (quality == Quality::high)
        high.process (buffer, numInputChannels, settings);
    else
        legacy.process (buffer, numInputChannels, settings);
}

void SwitchedChain::process (juce::AudioBuffer<float>& buffer, int numInputChannels, const SignalChain::Settings& settings,
                             Quality wanted) noexcept
{
    // A change of mind during a fade waits: the fade runs to its end, and a later call starts the
    // next one.
    if (fadePosition >= fadeFrames && wanted != current)
    {
        fadingTo = wanted;
        fadePosition = 0;

        if (wanted == Quality::high)
            high.reset();
    }

    if (fadePosition >= fadeFrames)
        runChain (current, buffer, numInputChannels, settings);
    else
        processFading (buffer, numInputChannels, settings);
}

// Both chains over the span, the outgoing one in place, the incoming one on a copy, and
// a straight line from one to the other.
void SwitchedChain::processFading (juce::AudioBuffer<float>& buffer, int numInputChannels,
                                   const SignalChain::Settings& settings) noexcept
{
    const auto capacity = incoming.getNumSamples();
    const auto numChannels = juce::jmin (buffer.getNumChannels(), incoming.getNumChannels());

    for (int start = 0; start < buffer.getNumSamples(); start += capacity)
    {
        const auto numSamples = juce::jmin (capacity, buffer.getNumSamples() - start);

        // An earlier span finished the fade, so the rest of the block needs one chain only. With a
        // capacity of 512, a 1500-frame block fades over two spans and runs its last 476 frames
        // here.
        if (fadePosition >= fadeFrames)
        {
            juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                           buffer.getNumSamples() - start);
            runChain (current, rest, numInputChannels, settings);
            return;
        }

        juce::AudioBuffer<float> span (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, numSamples);
        juce::AudioBuffer<float> copy (incoming.getArrayOfWritePointers(), numChannels, numSamples);

        // Copied before either chain runs, since the outgoing one overwrites the span.
        for (int channel = 0; channel < numChannels; ++channel)
            copy.copyFrom (channel, 0, span, channel, 0, numSamples);

        runChain (current, span, numInputChannels, settings);
        runChain (fadingTo, copy, numInputChannels, settings);

        const auto remaining = juce::jmax (0, fadeFrames - fadePosition);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* out = span.getWritePointer (channel);
            const auto* in = copy.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                // The first frame weighs 1/1024 and the last exactly 1, so the switch leaves no
                // step. Entering with fadePosition at 960, frame 63 reaches 1024/1024 and later
                // frames stay at 1.
                const auto weight = i < remaining ? (float) (fadePosition + i + 1) / (float) fadeFrames : 1.0f;
                out[i] += (in[i] - out[i]) * weight;
            }
        }

        fadePosition += numSamples;

        if (fadePosition >= fadeFrames)
        {
            current = fadingTo;
            fadePosition = fadeFrames;
        }
    }
}
