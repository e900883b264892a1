#include "Render.h"

void render (ChannelPairs& instances, SignalSource& source, OutputFile& output, int blockSize, RenderProgress& progress,
             RenderSpectra* spectra)
{
    const auto numChannels = source.getNumChannels();
    const auto totalFrames = source.getLengthInFrames();
    const auto latency = static_cast<juce::int64> (instances.latencySamples());

    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (juce::int64 fed = 0, written = 0; written < totalFrames;)
    {
        const auto numFrames = static_cast<int> (std::min<juce::int64> (blockSize, totalFrames + latency - fed));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, numFrames);
        const auto fromSource = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, totalFrames - fed));

        if (fromSource > 0)
            source.read (block, fromSource);

        block.clear (fromSource, numFrames - fromSource);

        if (spectra != nullptr && fromSource > 0)
            spectra->input.add (block, fromSource);

        instances.process (block);
        fed += numFrames;

        // The part of the block past the latency, if any.
        const auto skipped = static_cast<int> (juce::jlimit<juce::int64> (0, numFrames, latency - (fed - numFrames)));
        const auto kept = numFrames - skipped;

        if (kept > 0)
        {
            const juce::AudioBuffer<float> delivered (block.getArrayOfWritePointers(), numChannels, skipped, kept);

            if (spectra != nullptr)
                spectra->output.add (delivered, kept);

            output.write (delivered, kept);
            written += kept;
            progress.update (written);
        }
    }
}
