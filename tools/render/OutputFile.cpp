#include "OutputFile.h"

#include "RenderError.h"

void throwCannotWrite (const juce::File& file, const juce::String& reason)
{
    throw renderFailed ("cannot write " + file.getFullPathName().toStdString() + ": " + reason.toStdString());
}

void checkWritablePlace (const juce::File& file)
{
    if (file.isDirectory())
        throwCannotWrite (file, "it is a directory");

    if (! file.getParentDirectory().isDirectory())
        throwCannotWrite (file, "there is no folder " + file.getParentDirectory().getFullPathName());
}

OutputFile::OutputFile (const juce::File& targetFile, OutputFormat format, double sampleRate, int numChannels)
    : target (targetFile), temporary (targetFile)
{
    checkWritablePlace (target);

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        throwCannotWrite (target, stream->getStatus().getErrorMessage());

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
    if (! writer->writeFromAudioSampleBuffer (audio, 0, numFrames))
        throwCannotWrite (target, "writing failed (is the disk full?)");
}

void OutputFile::commit()
{
    // Closing the writer completes the header.
    writer.reset();

    if (! temporary.overwriteTargetFileWithTemporary())
        throwCannotWrite (target, "the finished file could not be moved into place");
}
