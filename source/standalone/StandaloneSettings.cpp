#include "StandaloneSettings.h"

#include "EditorPreferences.h"
#include "SavedState.h"
#include "WholeFileWrite.h"

namespace
{
    const juce::Identifier rootTag ("KRELLFORM_STANDALONE");
    const juce::Identifier inputMutedAttribute ("inputMuted");
    const juce::Identifier monoInputAttribute ("monoInput");
    const juce::Identifier windowXAttribute ("windowX");
    const juce::Identifier windowYAttribute ("windowY");
    const juce::Identifier stateFolderAttribute ("stateFolder");
    const juce::Identifier stateTag ("STATE");
    const juce::Identifier deviceTag ("DEVICESETUP");

    // Keeps the damaged file for the user to look at, under a name that replaces none.
    // Through a link, the file itself: the link stays for the next save to write through.
    juce::String setAside (const juce::File& file)
    {
        const auto real = linkTarget (file);
        auto aside = real.getSiblingFile (real.getFileName() + ".damaged");

        for (int number = 2; aside.exists() || aside.isSymbolicLink(); ++number)
            aside = real.getSiblingFile (real.getFileName() + ".damaged." + juce::String (number));

        if (real.moveFileTo (aside))
            return "; it was kept as " + aside.getFullPathName();

        return "; it could not be moved aside and will be replaced when the settings are saved";
    }

    juce::String damaged (const juce::File& file, const juce::String& reason)
    {
        return "the settings file " + file.getFullPathName() + " " + reason + ": the defaults are used"
               + setAside (file);
    }
}

juce::File defaultSettingsFile()
{
    return userSettingsFolder().getChildFile ("Krellform.settings");
}

LoadedSettings readSettings (const juce::File& file)
{
    LoadedSettings loaded;

    if (!file.exists())
        return loaded;

    if (file.isDirectory() || isSpecialFile (file))
        return { {}, "the settings file " + file.getFullPathName() + " is not a regular file: the defaults are used" };

    const auto text = file.loadFileAsString();
    juce::XmlDocument document (text);
    const auto root = document.getDocumentElement();

    // The framework's parser takes what it can of a cut-off file: with an error when
    // the cut is inside an element, silently when it is inside the first tag.
    if (root == nullptr || document.getLastParseError().isNotEmpty() || !text.trimEnd().endsWithChar ('>')
        || !root->hasTagName (rootTag))
        return { {}, damaged (file, "is damaged") };

    auto& settings = loaded.settings;
    settings.asRead = std::make_unique<juce::XmlElement> (*root);

    if (auto* device = root->getChildByName (deviceTag))
        settings.audioDevice = std::make_unique<juce::XmlElement> (*device);

    settings.inputMuted = root->getBoolAttribute (inputMutedAttribute, true);
    settings.monoInput = root->getBoolAttribute (monoInputAttribute, false);

    if (root->hasAttribute (windowXAttribute) && root->hasAttribute (windowYAttribute))
        settings.windowPosition = juce::Point<int> (root->getIntAttribute (windowXAttribute),
                                                    root->getIntAttribute (windowYAttribute));

    const auto folder = root->getStringAttribute (stateFolderAttribute);

    if (juce::File::isAbsolutePath (folder))
        settings.stateFolder = juce::File (folder);

    if (auto* state = root->getChildByName (stateTag))
    {
        juce::MemoryBlock block;

        try
        {
            if (!block.fromBase64Encoding (state->getAllSubText().trim()))
                throw std::runtime_error ("it is not base64");

            settings.processorState = processorBlockIn (block, file);
        }
        catch (const std::exception&)
        {
            // The rest of the file is sound; only the sound set-up is lost, so the file stays.
            loaded.problem = "the last sound kept in " + file.getFullPathName() + " is damaged: the defaults are used";
            settings.processorState.reset();
        }
    }

    return loaded;
}

juce::Result writeSettings (const juce::File& file, const StandaloneSettings& settings)
{
    // What this version does not know stays as it was read; what it knows is written anew.
    auto root = settings.asRead != nullptr ? juce::XmlElement (*settings.asRead) : juce::XmlElement (rootTag);

    for (const auto& known : { inputMutedAttribute, monoInputAttribute, windowXAttribute, windowYAttribute, stateFolderAttribute })
        root.removeAttribute (known);

    for (const auto& known : { deviceTag, stateTag })
        while (auto* old = root.getChildByName (known))
            root.removeChildElement (old, true);

    root.setAttribute (inputMutedAttribute, settings.inputMuted);
    root.setAttribute (monoInputAttribute, settings.monoInput);

    if (settings.windowPosition)
    {
        root.setAttribute (windowXAttribute, settings.windowPosition->x);
        root.setAttribute (windowYAttribute, settings.windowPosition->y);
    }

    if (settings.stateFolder != juce::File())
        root.setAttribute (stateFolderAttribute, settings.stateFolder.getFullPathName());

    if (settings.audioDevice != nullptr)
        root.addChildElement (new juce::XmlElement (*settings.audioDevice));

    if (settings.processorState.getSize() > 0)
        root.createNewChildElement (stateTag)->addTextElement (settings.processorState.toBase64Encoding());

    const auto folder = linkTarget (file).getParentDirectory();

    if (!folder.isDirectory() && !folder.createDirectory())
        return juce::Result::fail ("cannot write " + file.getFullPathName() + ": its folder cannot be made");

    const auto text = root.toString();
    return writeWholeFile (file, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}
