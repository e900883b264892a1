#pragma once

#include "RenderOptions.h"
#include "StagedFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

// The WAV file being rendered, staged until commit(): a failed or interrupted run leaves
// no partial output, and an older file of the same name stays as it was.
class OutputFile
{
public:
    // Throws RenderError naming the file when it cannot be written.
    OutputFile (const juce::File& target, OutputFormat format, double sampleRate, int numChannels);

    void write (const juce::AudioBuffer<float>& audio, int numFrames);
    void commit();

private:
    juce::File target;
    StagedFile staged;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};
