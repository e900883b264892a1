#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The saved-state block: the parameters as text inside the framework's binary envelope.
// The processor's parameters are the table's, in its order.
namespace StateFormat
{
    void save (const juce::AudioProcessor& processor, juce::MemoryBlock& destination);

    // A malformed block changes nothing.
    void restore (juce::AudioProcessor& processor, const void* data, int sizeInBytes);
}
