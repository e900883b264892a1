#pragma once

#include "RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

// The WAV file being rendered. It is written to a temporary file beside the target,
// which only commit() moves into place: a failed run leaves no partial output, and an
// older file of the same name stays as it was.
class OutputFile
{
public:
    // Throws RenderError naming the file when it cannot be written.
    OutputFile (const juce::File& target, OutputFormat format, double sampleRate, int numChannels);

    void write (const juce::AudioBuffer<float>& audio, int numFrames);
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// Names the file and the reason; for every file the tool writes.
[[noreturn]] void throwCannotWrite (const juce::File& file, const juce::String& reason);

// Throws unless the file's folder exists and the path is not a folder itself.
void checkWritablePlace (const juce::File& file);
