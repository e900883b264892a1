#include "DefaultPlugin.h"

#include "RenderError.h"

namespace
{
    constexpr auto bundleName = "Krellform.vst3";

    // The framework takes the executable's path from argv[0], which is only the name the
    // shell found on PATH; the kernel knows the file itself, with every link resolved.
    juce::File realExecutable()
    {
        return juce::File ("/proc/self/exe").getLinkedTarget();
    }

    // Installed, the tool lives in bin/ beside lib/vst3/ (/usr/bin and /usr/lib/vst3 of the
    // Debian package, bin/ and lib/ of the tarball); the build tree lays itself out alike.
    juce::Array<juce::File> searchOrder()
    {
        return { realExecutable().getParentDirectory().getSiblingFile ("lib/vst3").getChildFile (bundleName),
                 juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile (bundleName),
                 juce::File ("/usr/local/lib/vst3").getChildFile (bundleName),
                 juce::File ("/usr/lib/vst3").getChildFile (bundleName) };
    }
}

juce::File findDefaultPlugin()
{
    const auto candidates = searchOrder();

    for (const auto& candidate : candidates)
        if (candidate.exists())
            return candidate;

    juce::StringArray places;

    for (const auto& candidate : candidates)
        places.add (candidate.getFullPathName());

    throw renderFailed ("no Krellform.vst3 found (looked for " + places.joinIntoString (", ").toStdString()
                        + "); install it, or name one with --plugin PATH");
}
