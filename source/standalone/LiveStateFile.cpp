#include "LiveStateFile.h"

#include "BoundedFileRead.h"
#include "SavedState.h"

juce::Result readLiveState (const juce::File& file, juce::MemoryBlock& block)
{
    juce::MemoryBlock saved;
    const auto read = readBoundedFile (file, "state file", largestStateFileBytes, saved);

    if (read.failed())
        return read;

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
