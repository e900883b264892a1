#include "KrellformAudioProcessor.h"
#include "ParameterTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Feeds arbitrary bytes to setStateInformation. Besides the sanitizers' findings, an
// input fails when a parameter ends up outside its range, or when the state it leaves
// does not save, restore and save again to the same bytes.
namespace
{
    bool withinRange (const KrellformAudioProcessor& processor)
    {
        // Written so that nan fails too.
        const auto floatsWithin = [] (const juce::AudioParameterFloat& p) {
            const auto& info = parameterTable[p.getParameterIndex()];
            return p.get() >= info.start && p.get() <= info.end;
        };

        const auto intsWithin = [] (const juce::AudioParameterInt& p) {
            const auto& info = parameterTable[p.getParameterIndex()];
            return p.get() >= (int) info.start && p.get() <= (int) info.end;
        };

        return floatsWithin (*processor.mixParam) && floatsWithin (*processor.gainInParam)
               && floatsWithin (*processor.gainOutParam) && floatsWithin (*processor.driveParam)
               && floatsWithin (*processor.drive2Param) && intsWithin (*processor.toneParam)
               && intsWithin (*processor.tonePostParam) && floatsWithin (*processor.symmetryParam)
               && intsWithin (*processor.filterModeParam);
    }

    juce::MemoryBlock stateOf (KrellformAudioProcessor& processor)
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Kept across inputs, as a host keeps an instance across project loads.
    static KrellformAudioProcessor processor;
    processor.setStateInformation (data, (int) size);

    if (!withinRange (processor))
        std::abort();

    const auto saved = stateOf (processor);
    KrellformAudioProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());

    if (stateOf (reloaded) != saved)
        std::abort();

    return 0;
}
