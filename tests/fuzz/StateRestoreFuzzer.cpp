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
        for (int index = 0; index < numParameters; ++index)
        {
            const auto& info = parameterTable[index];
            auto* parameter = processor.getParameters()[index];

            // Written so that nan fails too.
            if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
            {
                if (!(floatParameter->get() >= info.start && floatParameter->get() <= info.end))
                    return false;
            }
            else if (auto* intParameter = dynamic_cast<juce::AudioParameterInt*> (parameter))
            {
                if (intParameter->get() < (int) info.start || intParameter->get() > (int) info.end)
                    return false;
            }
            else
            {
                return false;
            }
        }

        return true;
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
