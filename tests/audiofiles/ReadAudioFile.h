#pragma once

#include "AudioFileBytes.h"
#include "AudioFileLayout.h"

#include <juce_audio_basics/juce_audio_basics.h>

// A file's bytes read as the render tool reads them: its layout, then every frame it
// holds in blocks of blockSize.
struct ReadAudioFile
{
    AudioFileLayout layout;
    juce::AudioBuffer<float> audio;
};

ReadAudioFile readAudioFileBytes (const AudioFileBytes::Bytes& file, int blockSize = 512);
