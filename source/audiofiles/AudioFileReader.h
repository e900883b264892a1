#pragma once

#include "AudioFileLayout.h"
#include "SignalSource.h"

#include <memory>
#include <vector>

// The frames an audio file holds, read in blocks as they are rendered. Should the file
// shrink during the run, the frames it no longer holds are silence.
class AudioFileReader : public SignalSource
{
public:
    AudioFileReader (std::unique_ptr<juce::InputStream> fileStream, const AudioFileLayout& fileLayout);

    int getNumChannels() const override;
    double getSampleRate() const override;
    juce::int64 getLengthInFrames() const override;
    void read (juce::AudioBuffer<float>& destination, int numFrames) override;

private:
    std::unique_ptr<juce::InputStream> stream;
    AudioFileLayout layout;
    SampleDecoder decode;
    std::vector<std::uint8_t> bytes;
};
