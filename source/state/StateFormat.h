#pragma once

#include "Quality.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The saved-state block: the parameters as text inside the framework's binary envelope.
// The processor's parameters are the table's, in its order.
namespace StateFormat
{
    void save (const juce::AudioProcessor& processor, Quality quality, juce::MemoryBlock& destination);

    // The quality the block holds; a malformed block changes nothing and gives none.
    std::optional<Quality> restore (juce::AudioProcessor& processor, const void* data, int sizeInBytes);
}
