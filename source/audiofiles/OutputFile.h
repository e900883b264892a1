#pragma once

#include "OutputFormat.h"
#include "SampleEncoder.h"
#include "StagedFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The WAV file being rendered, staged until the run's outputs are committed together: a
// failed or interrupted run leaves no partial output, and an older file of the same name
// stays as it was. Its length is known from the start, so it is written front to back
// without going back, as a pipe needs.
class OutputFile
{
public:
    // Throws RenderError naming the file when it cannot be written.
    OutputFile (const juce::File& target, OutputFormat format, bool dither, double sampleRate, int numChannels,
                juce::int64 numFrames);

    void write (const juce::AudioBuffer<float>& audio, int numFrames);

    // Call once numFrames frames are written; then the file is ready to be committed.
    void finish();

    StagedFile& getStaged()
    {
        return staged;
    }

private:
    // The encoded blocks go out a megabyte at a time: one system call per block of 512
    // frames cost a render more than its encoding.
    static constexpr size_t bytesPerWrite = 1 << 20;

    void writeEncoded();
    void writeBytes (const void* data, size_t size);

    juce::File target;
    StagedFile staged;
    std::unique_ptr<juce::OutputStream> stream;
    SampleEncoder encoder;
    std::vector<char> encoded; // the blocks not written yet
    juce::int64 framesExpected, framesWritten = 0;
    juce::uint64 sampleBytesWritten = 0;
};
