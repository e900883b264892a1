#pragma once

#include "ParameterTable.h"
#include "Quality.h"
#include "StateSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The saved-state block: the parameters, the quality and the settings of StateSettings.h
// as text inside the framework's binary envelope. The processor's parameters are the
// rows', in their order: the table's, or in a test the table's and a row of its own after
// them.
namespace StateFormat
{
    struct Rows
    {
        const ParameterInfo* first;
        int count;
    };

    inline constexpr Rows everyParameter { parameterTable, numParameters };

    void save (const juce::AudioProcessor& processor, Quality quality, const StateSettings& settings,
               juce::MemoryBlock& destination, Rows rows = everyParameter);

    // The quality the block holds; a malformed block changes nothing and gives none.
    std::optional<Quality> restore (juce::AudioProcessor& processor, StateSettings& settings, const void* data,
                                    int sizeInBytes, Rows rows = everyParameter);
}
