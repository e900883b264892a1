#include "LiveStateFile.h"

#include "SavedState.h"

juce::Result readLiveState (const juce::File& file, juce::MemoryBlock& block)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("state file not found: " + file.getFullPathName());

    juce::MemoryBlock saved;

    if (!file.loadFileAsData (saved))
        return juce::Result::fail ("cannot read state file " + file.getFullPathName());

    try
    {
        block = processorBlockIn (saved, file);
    }
    catch (const std::exception& error)
    {
        return juce::Result::fail (error.what());
    }

    return juce::Result::ok();
}
