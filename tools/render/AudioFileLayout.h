#pragma once

#include <juce_core/juce_core.h>

// Where a WAV or AIFF file's samples start and what its format chunk says, read from
// the chunks themselves: the framework's readers trust the length the file claims,
// and a file cut short claims more than it holds.
struct AudioFileLayout
{
    juce::int64 sampleDataOffset = -1;
    juce::int64 bytesAfterSampleDataOffset = 0;

    // From a WAV file's format chunk; 0 where unknown.
    int formatTag = 0;
    int numChannels = 0;
    int bitsPerSample = 0;
    double sampleRate = 0.0;
    // What the data chunk claims; what follows its start where the claim is left to an
    // RF64 file's "ds64" chunk.
    juce::int64 claimedDataBytes = 0;

    bool isFloat64Wav() const noexcept
    {
        return formatTag == 3 && bitsPerSample == 64;
    }
};

// Empty (a negative offset) when the file is neither WAV nor AIFF or has no sample data.
AudioFileLayout readAudioFileLayout (juce::InputStream& stream);
