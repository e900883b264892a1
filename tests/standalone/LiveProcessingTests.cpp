#include "LiveProcessing.h"
#include "ProcessorHarness.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int period = 64;

    // A device's channels as plain arrays, as a driver hands them over.
    struct DeviceChannels
    {
        DeviceChannels (int count, int length)
            : data ((size_t) count, std::vector<float> ((size_t) length, 7.0f))
        {
            for (auto& channel : data)
                pointers.push_back (channel.data());
        }

        std::vector<std::vector<float>> data;
        std::vector<float*> pointers;
    };

    bool sameBits (const float* a, const float* b, int length)
    {
        return std::memcmp (a, b, sizeof (float) * (size_t) length) == 0;
    }

    // The first channel of a signal on both of two.
    juce::AudioBuffer<float> firstOnBoth (const juce::AudioBuffer<float>& signal)
    {
        juce::AudioBuffer<float> both (2, signal.getNumSamples());
        both.copyFrom (0, 0, signal, 0, 0, signal.getNumSamples());
        both.copyFrom (1, 0, signal, 0, 0, signal.getNumSamples());
        return both;
    }

    // What a host at the same block size makes of the given stereo input.
    juce::AudioBuffer<float> hostRendering (const juce::AudioBuffer<float>& input)
    {
        ProcessorHarness host (2, rate, period);
        return host.processed (input, period);
    }
}

// The device's inputs become the processor's two channels as a musician would expect,
// and the outputs carry exactly what a host at the device's period would render.
TEST (LiveProcessing, RoutesInputsAsAHostWould)
{
    const auto guitar = TestSignals::sine (1, 4 * period, 220.0, rate, 0.9f);
    const auto stereo = TestSignals::noise (2, 4 * period, 0.8f, 5);
    const auto guitarOnBoth = firstOnBoth (guitar);
    const auto leftOnBoth = firstOnBoth (stereo);
    juce::AudioBuffer<float> silence (2, guitar.getNumSamples());
    silence.clear();

    struct Case
    {
        const char* name;
        const juce::AudioBuffer<float>& deviceInput;
        bool mono, muted;
        int outputs;
        const juce::AudioBuffer<float>& expectedInput;
    };

    const Case cases[] = {
        { "stereo in, stereo out", stereo, false, false, 2, stereo },
        { "mono switch takes the first input to both channels", stereo, true, false, 2, leftOnBoth },
        { "a device with one input feeds both channels", guitar, false, false, 2, guitarOnBoth },
        { "muted input plays silence", stereo, false, true, 2, silence },
        { "outputs beyond two are cleared", stereo, false, false, 4, stereo },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KrellformAudioProcessor processor;
        LiveProcessing live (processor);
        live.monoInput = c.mono;
        live.inputMuted = c.muted;
        live.prepare (rate, period);

        const auto length = c.deviceInput.getNumSamples();
        DeviceChannels outputs (c.outputs, length);

        for (int start = 0; start < length; start += period)
        {
            std::vector<const float*> inputs;
            for (int channel = 0; channel < c.deviceInput.getNumChannels(); ++channel)
                inputs.push_back (c.deviceInput.getReadPointer (channel, start));
            std::vector<float*> outs;
            for (auto* channel : outputs.pointers)
                outs.push_back (channel + start);

            live.process (inputs.data(), (int) inputs.size(), outs.data(), c.outputs, period);
        }

        const auto expected = hostRendering (c.expectedInput);

        for (int channel = 0; channel < 2; ++channel)
            EXPECT_TRUE (sameBits (outputs.pointers[(size_t) channel], expected.getReadPointer (channel), length))
                << "channel " << channel;

        for (int channel = 2; channel < c.outputs; ++channel)
            EXPECT_EQ (juce::FloatVectorOperations::findMaximum (outputs.pointers[(size_t) channel], length), 0.0f);
    }
}

// Some drivers hand over more than the period they announced: it is played in parts
// of the prepared size, the same as a host at that block size.
TEST (LiveProcessing, PlaysAnOversizedCallbackInPreparedParts)
{
    const auto input = TestSignals::noise (2, 5 * period, 0.9f, 9);
    KrellformAudioProcessor processor;
    LiveProcessing live (processor);
    live.inputMuted = false;
    live.prepare (rate, period);

    DeviceChannels outputs (2, input.getNumSamples());
    const float* inputs[] = { input.getReadPointer (0), input.getReadPointer (1) };
    live.process (inputs, 2, outputs.pointers.data(), 2, input.getNumSamples());

    const auto expected = hostRendering (input);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (sameBits (outputs.pointers[(size_t) channel], expected.getReadPointer (channel), input.getNumSamples()));
}
