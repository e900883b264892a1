#include "Render.h"

void render (ChannelPairs& instances, SignalSource& source, OutputFile& output, int blockSize, RenderProgress& progress,
             RenderSpectra* spectra)
{
    const auto numChannels = source.getNumChannels();
    const auto totalFrames = source.getLengthInFrames();

    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (juce::int64 done = 0; done < totalFrames;)
    {
        const auto numFrames = static_cast<int> (std::min<juce::int64> (blockSize, totalFrames - done));
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, numFrames);

        source.read (block, numFrames);

        if (spectra != nullptr)
            spectra->input.add (block, numFrames);

        instances.process (block);

        if (spectra != nullptr)
            spectra->output.add (block, numFrames);

        output.write (block, numFrames);

        done += numFrames;
        progress.update (done);
    }
}
