#pragma once

#include "SampleEncoding.h"

#include <juce_core/juce_core.h>

#include <stdexcept>

// What a WAV, RF64 or AIFF(-C) file holds and where, read from its chunks alone: every
// size field is checked against the others and against the file, so the frames it
// describes are frames the file really holds.
struct AudioFileLayout
{
    SampleEncoding encoding;
    int numChannels = 0;
    // In whole hertz, as the output stores it; the rate the header gives may have a fraction.
    double sampleRate = 0.0;
    double statedSampleRate = 0.0;
    juce::int64 sampleDataOffset = 0;
    // What the size fields claim, and how many of those frames the file holds.
    juce::int64 claimedFrames = 0;
    juce::int64 framesPresent = 0;

    juce::int64 bytesPerFrame() const noexcept
    {
        return static_cast<juce::int64> (numChannels) * encoding.bytesPerSample;
    }
};

// Why a file cannot be read, worded for the user; notAudio when it is no WAV or AIFF file.
class AudioFileProblem : public std::runtime_error
{
public:
    enum class Kind
    {
        notAudio,
        unreadable
    };

    AudioFileProblem (Kind kindOfProblem, const std::string& reason)
        : std::runtime_error (reason), kind (kindOfProblem)
    {
    }

    Kind kind;
};

// Throws AudioFileProblem. A file without sample data has no frames present.
AudioFileLayout readAudioFileLayout (juce::InputStream& stream);
