#include "StateFile.h"

#include "BoundedFileRead.h"
#include "RenderError.h"
#include "SavedState.h"

juce::MemoryBlock readStateFile (const juce::File& file)
{
    juce::MemoryBlock state;
    const auto read = readBoundedFile (file, "state file", largestStateFileBytes, state);

    if (read.failed())
        throw renderFailed (read.getErrorMessage().toStdString());

    return processorBlockIn (state, file);
}

void writeStateFile (StagedFile& file, const juce::MemoryBlock& state)
{
    file.openStream()->write (state.getData(), state.getSize());
    file.throwIfFailed();
}
