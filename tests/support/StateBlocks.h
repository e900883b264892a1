#pragma once

#include "StateEnvelope.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Saved-state blocks written out by hand, for tests that hand them to a processor.
namespace StateBlocks
{
    inline juce::MemoryBlock of (const std::string& bytes)
    {
        return { bytes.data(), bytes.size() };
    }

    // A block of the usual document whose "settings" carries exactly these attributes.
    inline juce::MemoryBlock withSettings (const juce::String& attributes)
    {
        return of (StateEnvelope::withSettings (attributes.toStdString()));
    }

    inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // What a new processor of this type saves after restoring the block.
    template <typename Processor>
    juce::MemoryBlock savedAfterRestoring (const juce::MemoryBlock& block)
    {
        Processor processor;
        restore (processor, block);
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }
}
