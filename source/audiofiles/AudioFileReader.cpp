/*
 * Pulls interleaved frames from the stream into a reused byte buffer, which the decoder chosen at
 * construction spreads over the destination's channels. The stream is positioned once, at the
 * first sample, so each read goes on where the last one stopped.
 */
#include "AudioFileReader.h"

#include <algorithm>
#include <cstring>

AudioFileReader::AudioFileReader (std::unique_ptr<juce::InputStream> fileStream, const AudioFileLayout& fileLayout)
    : stream (std::move (fileStream)), layout (fileLayout), decode (decoderFor (fileLayout.encoding))
{
    jassert (decode != nullptr);
    stream->setPosition (layout.sampleDataOffset);
}

int AudioFileReader::getNumChannels() const
{
    return layout.numChannels;
}

double AudioFileReader::getSampleRate() const
{
    return layout.sampleRate;
}

juce::int64 AudioFileReader::getLengthInFrames() const
{
    return layout.framesPresent;
}

void AudioFileReader::read (juce::AudioBuffer<float>& destination, int numFrames)
{
    const auto wanted = static_cast<std::size_t> (numFrames) * static_cast<std::size_t> (layout.bytesPerFrame());

    if (bytes.size() < wanted)
        bytes.resize (wanted);

    std::size_t got = 0;

    while (got < wanted)
    {
        // One call takes an int count, so a request is capped at 1 GiB and the loop asks again for
        // the rest.
        const auto n = stream->read (bytes.data() + got, static_cast<int> (std::min<std::size_t> (wanted - got, 1 << 30)));

        if (n <= 0)
            break;

        got += static_cast<std::size_t> (n);
    }

    std::memset (bytes.data() + got, 0, wanted - got);
    decode (bytes.data(), layout.numChannels, destination.getArrayOfWritePointers(), numFrames);
}
