/*
 * Keeps the editor's preferences as attributes of one XML element in a file under the user's
 * settings folder. Reading never reports an error: a file that is missing, too large or malformed
 * gives default preferences, and an unusable zoom is left unset. Writing makes the folder if
 * needed and returns a result that says what failed.
 */
#include "EditorPreferences.h"

#include "WholeFileWrite.h"
#include "ZoomSteps.h"

#include <filesystem>

namespace
{
    const juce::Identifier rootTag ("KRELLFORM_PREFERENCES");
    const juce::Identifier zoomAttribute ("zoom");

    // A few attributes; anything larger is not a file this editor wrote.
    constexpr juce::int64 largestFile = 64 * 1024;

    // Follows links; a FIFO or a device could block the editor's opening forever.
    bool isRegularFile (const juce::File& file)
    {
        // The error_code overload doesn't throw; a missing file or a failed query just gives
        // false.
        std::error_code error;
        return std::filesystem::is_regular_file (file.getFullPathName().toStdString(), error);
    }
}

juce::File userSettingsFolder()
{
#if JUCE_LINUX || JUCE_BSD
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // A relative XDG_CONFIG_HOME is ignored, as it would depend on the host's working directory.
    const auto folder = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : juce::File ("~/.config");
#else
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
    return folder.getChildFile ("Krellform");
}

juce::File defaultPreferencesFile()
{
    return userSettingsFolder().getChildFile ("Krellform.preferences");
}

EditorPreferences readPreferences (const juce::File& file)
{
    // Checked before loading, since opening a FIFO could already block.
    if (!isRegularFile (file) || file.getSize() > largestFile)
        return {};

    const auto text = file.loadFileAsString();
    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();

    // The framework's parser takes a file cut off inside its first tag without a word.
    if (root == nullptr || document.getLastParseError().isNotEmpty() || !text.trimEnd().endsWithChar ('>')
        || !root->hasTagName (rootTag))
        return {};

    EditorPreferences preferences;
    const auto zoomText = root->getStringAttribute (zoomAttribute).trim();

    // Exactly one digit, because getIntValue() alone would accept "2x" as 2. "12" and "-1" stop
    // here, and the range is checked next.
    if (zoomText.containsOnly ("0123456789") && zoomText.length() == 1)
    {
        const auto zoom = zoomText.getIntValue();

        if (zoom >= ZoomSteps::smallest && zoom <= ZoomSteps::largest)
            preferences.zoom = zoom;
    }

    return preferences;
}

juce::Result writePreferences (const juce::File& file, const EditorPreferences& preferences)
{
    juce::XmlElement root (rootTag);

    // An unset zoom writes no attribute, so it reads back as unset.
    if (preferences.zoom)
        root.setAttribute (zoomAttribute, *preferences.zoom);

    const auto folder = file.getParentDirectory();

    if (!folder.isDirectory() && !folder.createDirectory())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": its folder cannot be made");

    const auto text = root.toString();
    return writeWholeFile (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
