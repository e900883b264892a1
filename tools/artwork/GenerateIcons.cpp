#include "IconFile.h"
#include "KrellformIcon.h"

#include <iostream>

namespace
{
    // Beside the target first, so that a failed run leaves no half-written file.
    bool writeWhole (const juce::File& target, const juce::MemoryBlock& contents)
    {
        juce::TemporaryFile temporary (target);
        return temporary.getFile().replaceWithData (contents.getData(), contents.getSize())
               && temporary.overwriteTargetFileWithTemporary();
    }
}

// Writes krellform-SIZE.png for each of the icon's sizes and Krellform.ico with all of
// them into the folder named on the command line.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    std::vector<juce::Image> images;

    for (const auto size : krellformIconSizes)
    {
        images.push_back (drawKrellformIcon (size));
        const auto file = folder.getChildFile ("krellform-" + juce::String (size) + ".png");

        if (!writeWhole (file, pngFile (images.back())))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }

    const auto ico = folder.getChildFile ("Krellform.ico");

    if (!writeWhole (ico, windowsIconFile (images)))
    {
        std::cerr << "cannot write " << ico.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
