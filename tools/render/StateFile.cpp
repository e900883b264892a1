#include "StateFile.h"

#include "OutputFile.h"
#include "RenderError.h"

juce::MemoryBlock readStateFile (const juce::File& file)
{
    juce::MemoryBlock state;

    if (! file.existsAsFile())
        throw renderFailed ("state file not found: " + file.getFullPathName().toStdString());

    if (! file.loadFileAsData (state))
        throw renderFailed ("cannot read state file " + file.getFullPathName().toStdString());

    return state;
}

void writeStateFile (const juce::File& file, const juce::MemoryBlock& state)
{
    checkWritablePlace (file);
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream stream (temporary.getFile());

        if (stream.failedToOpen())
            throwCannotWrite (file, stream.getStatus().getErrorMessage());

        if (! stream.write (state.getData(), state.getSize()) || (stream.flush(), stream.getStatus().failed()))
            throwCannotWrite (file, "writing failed (is the disk full?)");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        throwCannotWrite (file, "the finished file could not be moved into place");
}
