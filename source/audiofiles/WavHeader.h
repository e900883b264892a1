#pragma once

#include "OutputFormat.h"

#include <juce_core/juce_core.h>

// Everything of a WAV file before its sample bytes, for a file of numFrames frames: the
// header can go out first and the samples after it, into a pipe as into a file. It is
// 104 bytes whatever the length: a RIFF file keeps room for the 64-bit sizes that an
// RF64 file (4 GiB of samples and more) needs. The sample bytes are followed by a pad
// byte when their count is odd.
juce::MemoryBlock wavHeader (OutputFormat format, int numChannels, double sampleRate, juce::uint64 numFrames);

// Whether the header can say sampleRate, in whole frames and bytes per second.
bool wavCanHold (OutputFormat format, int numChannels, double sampleRate);
