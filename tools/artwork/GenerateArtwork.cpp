#include "KrellformArtwork.h"

#include <iostream>

namespace
{
    bool writePng (const juce::Image& image, const juce::File& file)
    {
        juce::FileOutputStream stream (file);

        if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream (image, stream))
            return false;

        stream.flush();
        return stream.getStatus().wasOk();
    }
}

// Writes the editor's background to the PNG file named on the command line.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output.png>\n";
        return 2;
    }

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    // Written beside the target first, so that a failed run leaves no half-written image.
    juce::TemporaryFile temporary (target);

    if (!writePng (drawKrellformArtwork(), temporary.getFile()) || !temporary.overwriteTargetFileWithTemporary())
    {
        std::cerr << "cannot write " << target.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
