#include "StateFile.h"

#include "RenderError.h"
#include "SavedState.h"

juce::MemoryBlock readStateFile (const juce::File& file)
{
    juce::MemoryBlock state;

    if (!file.existsAsFile())
        throw renderFailed ("state file not found: " + file.getFullPathName().toStdString());

    if (!file.loadFileAsData (state))
        throw renderFailed ("cannot read state file " + file.getFullPathName().toStdString());

    return processorBlockIn (state, file);
}

void writeStateFile (StagedFile& file, const juce::MemoryBlock& state)
{
    file.openStream()->write (state.getData(), state.getSize());
    file.commit();
}
