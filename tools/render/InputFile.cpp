#include "InputFile.h"

#include "AudioFileLayout.h"
#include "RenderError.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    class AudioFileSource : public SignalSource
    {
    public:
        AudioFileSource (std::unique_ptr<juce::AudioFormatReader> fileReader, juce::int64 framesPresent)
            : reader (std::move (fileReader)), lengthInFrames (framesPresent)
        {
        }

        int getNumChannels() const override
        {
            return static_cast<int> (reader->numChannels);
        }
        double getSampleRate() const override
        {
            return reader->sampleRate;
        }
        juce::int64 getLengthInFrames() const override
        {
            return lengthInFrames;
        }

        void read (juce::AudioBuffer<float>& destination, int numFrames) override
        {
            reader->read (&destination, 0, numFrames, position, true, true);
            position += numFrames;
        }

    private:
        std::unique_ptr<juce::AudioFormatReader> reader;
        juce::int64 lengthInFrames;
        juce::int64 position = 0;
    };

    // The framework's WAV reader stops at 32 bits; 64-bit float samples are read here and
    // rounded to the float the plug-in processes.
    class Float64WavSource : public SignalSource
    {
    public:
        Float64WavSource (std::unique_ptr<juce::InputStream> fileStream, const AudioFileLayout& fileLayout,
                          juce::int64 framesPresent)
            : stream (std::move (fileStream)), layout (fileLayout), lengthInFrames (framesPresent)
        {
            stream->setPosition (layout.sampleDataOffset);
        }

        int getNumChannels() const override
        {
            return layout.numChannels;
        }
        double getSampleRate() const override
        {
            return layout.sampleRate;
        }
        juce::int64 getLengthInFrames() const override
        {
            return lengthInFrames;
        }

        void read (juce::AudioBuffer<float>& destination, int numFrames) override
        {
            for (int frame = 0; frame < numFrames; ++frame)
            {
                for (int channel = 0; channel < layout.numChannels; ++channel)
                {
                    juce::int64 bits = stream->readInt64();
                    double sample = 0.0;
                    std::memcpy (&sample, &bits, sizeof (sample));
                    destination.setSample (channel, frame, static_cast<float> (sample));
                }
            }
        }

    private:
        std::unique_ptr<juce::InputStream> stream;
        AudioFileLayout layout;
        juce::int64 lengthInFrames;
    };

    // Frames the file really holds, never more than it claims.
    juce::int64 framesPresent (const AudioFileLayout& layout, juce::int64 claimedFrames, int numChannels, int bitsPerSample)
    {
        const auto bytesPerFrame = numChannels * (bitsPerSample / 8);

        if (layout.sampleDataOffset < 0 || bytesPerFrame <= 0)
            return claimedFrames;

        return std::min (claimedFrames, layout.bytesAfterSampleDataOffset / bytesPerFrame);
    }

    void checkLength (const std::string& path, juce::int64 claimed, juce::int64 present, std::ostream& warnings)
    {
        if (present <= 0)
            throw renderFailed ("input file " + path + " holds no audio frames");

        if (present < claimed)
            warnings << "krellform-render: warning: " << path << " claims " << claimed << " frames but holds only "
                     << present << "; rendering those " << present << std::endl;
    }
}

std::unique_ptr<SignalSource> openInputFile (const juce::File& file, std::ostream& warnings)
{
    const auto path = file.getFullPathName().toStdString();

    if (!file.exists())
        throw renderFailed ("input file not found: " + path);

    if (file.isDirectory())
        throw renderFailed ("cannot read input file " + path + ": it is a directory");

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        throw renderFailed ("cannot read input file " + path + ": " + stream->getStatus().getErrorMessage().toStdString());

    const auto layout = readAudioFileLayout (*stream);

    if (layout.isFloat64Wav())
    {
        const auto bytesPerFrame = static_cast<juce::int64> (layout.numChannels) * 8;

        if (layout.numChannels <= 0 || layout.sampleRate <= 0)
            throw renderFailed ("unsupported audio format in " + path + ": its format chunk is damaged");

        const auto claimed = layout.claimedDataBytes / bytesPerFrame;
        const auto present = framesPresent (layout, claimed, layout.numChannels, 64);
        checkLength (path, claimed, present, warnings);
        return std::make_unique<Float64WavSource> (std::move (stream), layout, present);
    }

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (std::move (stream)));

    if (reader == nullptr)
        throw renderFailed ("unsupported audio format in " + path + " (WAV and AIFF can be read)");

    const auto claimed = reader->lengthInSamples;
    const auto present = framesPresent (layout, claimed, static_cast<int> (reader->numChannels),
                                        static_cast<int> (reader->bitsPerSample));
    checkLength (path, claimed, present, warnings);
    return std::make_unique<AudioFileSource> (std::move (reader), present);
}
