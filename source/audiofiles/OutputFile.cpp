#include "OutputFile.h"

#include "WavHeader.h"

OutputFile::OutputFile (const juce::File& targetFile, OutputFormat format, bool dither, double sampleRate,
                        int numChannels, juce::int64 numFrames)
    : target (targetFile), staged (targetFile), encoder (format, dither), framesExpected (numFrames)
{
    if (!wavCanHold (format, numChannels, sampleRate))
        throwCannotWrite (target, "WAV cannot hold " + juce::String (numChannels) + " channels at "
                                      + juce::String (sampleRate) + " Hz");

    stream = staged.openStream();
    const auto header = wavHeader (format, numChannels, sampleRate, static_cast<juce::uint64> (numFrames));
    writeBytes (header.getData(), header.getSize());
}

void OutputFile::write (const juce::AudioBuffer<float>& audio, int numFrames)
{
    const auto before = encoded.size();
    const auto size = static_cast<size_t> (numFrames * audio.getNumChannels() * encoder.getBytesPerSample());
    encoded.resize (before + size);
    encoder.encode (audio, numFrames, encoded.data() + before);
    framesWritten += numFrames;
    sampleBytesWritten += size;

    // The last block goes out at once: a failure to write it is a failure of the render,
    // before anything else (the saved state) is written.
    if (encoded.size() >= bytesPerWrite || framesWritten >= framesExpected)
        writeEncoded();
}

void OutputFile::writeEncoded()
{
    writeBytes (encoded.data(), encoded.size());
    encoded.clear();
}

void OutputFile::writeBytes (const void* data, size_t size)
{
    if (!stream->write (data, size))
    {
        staged.throwIfFailed();
        throwCannotWrite (target, "writing failed");
    }
}

void OutputFile::finish()
{
    jassert (framesWritten == framesExpected && encoded.empty());

    // A chunk of an odd number of bytes is followed by a pad byte.
    if (sampleBytesWritten % 2 != 0)
        writeBytes ("", 1);

    stream.reset();
    staged.throwIfFailed();
}
