#include "InputFile.h"

#include "RenderError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
class AudioFileSource : public SignalSource
{
public:
    explicit AudioFileSource (std::unique_ptr<juce::AudioFormatReader> fileReader)
        : reader (std::move (fileReader))
    {
    }

    int getNumChannels() const override { return static_cast<int> (reader->numChannels); }
    double getSampleRate() const override { return reader->sampleRate; }
    juce::int64 getLengthInFrames() const override { return reader->lengthInSamples; }

    void read (juce::AudioBuffer<float>& destination, int numFrames) override
    {
        reader->read (&destination, 0, numFrames, position, true, true);
        position += numFrames;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 position = 0;
};
}

std::unique_ptr<SignalSource> openInputFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();

    if (! file.exists())
        throw renderFailed ("input file not found: " + path);

    if (file.isDirectory())
        throw renderFailed ("cannot read input file " + path + ": it is a directory");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        throw renderFailed ("cannot read input file " + path + ": " + stream->getStatus().getErrorMessage().toStdString());

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        throw renderFailed ("unsupported audio format in " + path + " (WAV and AIFF can be read)");

    return std::make_unique<AudioFileSource> (std::move (reader));
}
