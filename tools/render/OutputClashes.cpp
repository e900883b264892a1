#include "OutputClashes.h"

#include "FileIdentity.h"
#include "RenderError.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    struct NamedFile
    {
        const char* role;
        juce::File file;
    };

    std::vector<NamedFile> inputsOf (const RenderOptions& options)
    {
        std::vector<NamedFile> inputs;

        if (options.inputFile)
            inputs.push_back ({ "the input file", *options.inputFile });

        if (options.stateFile)
            inputs.push_back ({ "the state file", *options.stateFile });

        if (options.pluginFile)
            inputs.push_back ({ "the plug-in", *options.pluginFile });

        return inputs;
    }

    std::vector<NamedFile> outputsOf (const RenderOptions& options)
    {
        std::vector<NamedFile> outputs;

        // --info alone writes nothing.
        if (options.outputFile != juce::File())
            outputs.push_back ({ "the output file", options.outputFile });

        if (options.saveStateFile)
            outputs.push_back ({ "the state output", *options.saveStateFile });

        if (options.plotFile)
            outputs.push_back ({ "the plot", *options.plotFile });

        return outputs;
    }

    // Writing twice to a device such as /dev/null loses nothing.
    bool isCharacterDevice (const juce::File& file)
    {
        struct stat info = {};
        return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISCHR (info.st_mode);
    }

    bool sameFile (const juce::File& a, const juce::File& b)
    {
        const auto identityOfA = identityOf (a);
        return identityOfA && identityOfA == identityOf (b);
    }

    [[noreturn]] void refuse (const NamedFile& output, const NamedFile& other)
    {
        const auto outputPath = output.file.getFullPathName().toStdString();
        const auto otherPath = other.file.getFullPathName().toStdString();
        throw badCommandLine (std::string (output.role) + " would overwrite " + other.role + " " + otherPath
                              + (outputPath == otherPath ? "" : " (" + outputPath + " is the same file)"));
    }
}

bool anyOutputWritesWhere (const RenderOptions& options, int descriptor)
{
    const auto outputs = outputsOf (options);
    return std::any_of (outputs.begin(), outputs.end(),
                        [&] (const NamedFile& output) { return writesWhere (output.file, descriptor); });
}

void refuseClashingFiles (const RenderOptions& options)
{
    const auto inputs = inputsOf (options);
    const auto outputs = outputsOf (options);

    for (size_t i = 0; i < outputs.size(); ++i)
    {
        // Progress, warnings and errors go to the standard error, whatever else goes there.
        if (writesWhere (outputs[i].file, STDERR_FILENO))
            throw badCommandLine (std::string (outputs[i].role) + " would be mixed with the tool's messages: "
                                  + outputs[i].file.getFullPathName().toStdString() + " is the standard error");

        for (const auto& input : inputs)
            if (sameFile (outputs[i].file, input.file))
                refuse (outputs[i], input);

        for (size_t j = 0; j < i; ++j)
            if (sameFile (outputs[i].file, outputs[j].file) && !isCharacterDevice (outputs[i].file))
                refuse (outputs[i], outputs[j]);
    }
}
