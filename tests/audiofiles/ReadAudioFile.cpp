/*
 * Parses the layout from a stream over the bytes, then moves that stream into the reader.
 */
#include "ReadAudioFile.h"

#include "AudioFileReader.h"

ReadAudioFile readAudioFileBytes (const AudioFileBytes::Bytes& file, int blockSize)
{
    // Does not copy the bytes: file must outlive the reader.
    auto stream = std::make_unique<juce::MemoryInputStream> (file.data(), file.size(), false);
    const auto layout = readAudioFileLayout (*stream);
    AudioFileReader reader (std::move (stream), layout);

    const auto numFrames = static_cast<int> (layout.framesPresent);
    ReadAudioFile result { layout, juce::AudioBuffer<float> (layout.numChannels, numFrames) };

    for (int done = 0; done < numFrames; done += blockSize)
    {
        const auto frames = std::min (blockSize, numFrames - done);
        // Refers to the result's channels from frame done on, so the reader fills them in place.
        juce::AudioBuffer<float> block (result.audio.getArrayOfWritePointers(), layout.numChannels, done, frames);
        reader.read (block, frames);
    }

    return result;
}
