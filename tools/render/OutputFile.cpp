#include "OutputFile.h"

OutputFile::OutputFile (const juce::File& targetFile, OutputFormat format, double sampleRate, int numChannels)
    : target (targetFile), staged (targetFile)
{
    auto stream = staged.openStream();
    const auto bitsPerSample = format == OutputFormat::float32 ? 32 : 24;
    juce::WavAudioFormat wav;
    writer.reset (wav.createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (numChannels),
                                       bitsPerSample, {}, 0));

    if (writer == nullptr)
        throwCannotWrite (target, "WAV cannot hold " + juce::String (numChannels) + " channels at "
                                      + juce::String (sampleRate) + " Hz");

    // The writer owns the stream from here on.
    stream.release();
}

void OutputFile::write (const juce::AudioBuffer<float>& audio, int numFrames)
{
    if (!writer->writeFromAudioSampleBuffer (audio, 0, numFrames))
    {
        staged.throwIfFailed();
        throwCannotWrite (target, "writing failed");
    }
}

void OutputFile::commit()
{
    // Closing the writer completes the header and closes the file.
    writer.reset();
    staged.commit();
}
