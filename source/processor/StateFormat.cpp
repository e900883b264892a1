#include "KrellformAudioProcessor.h"

#include "FloatRestore.h"
#include "StateText.h"
#include "XmlStateBlock.h"

namespace
{
    // The state format's own version, written into every block: it changes with the
    // format, never with the product's version.
    constexpr auto stateFormatVersion = "1.3";

    // Old blocks may spell the tag in any letter case, and the framework's
    // getChildByName asserts on every case mismatch it accepts.
    const juce::XmlElement* findSettings (const juce::XmlElement& document)
    {
        for (auto* child : document.getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("settings"))
                return child;

        return nullptr;
    }

    void saveFloat (juce::XmlElement& settings, const juce::AudioParameterFloat& parameter)
    {
        settings.setAttribute (parameter.getParameterID(), StateText::fromFloat (parameter.get()));
    }

    void saveInt (juce::XmlElement& settings, const juce::AudioParameterInt& parameter)
    {
        settings.setAttribute (parameter.getParameterID(), parameter.get());
    }

    void restoreFloat (juce::AudioParameterFloat& parameter, const juce::XmlElement& settings)
    {
        assignRestoredValue (parameter, StateText::toDouble (settings.getStringAttribute (parameter.getParameterID())));
    }

    void restoreInt (juce::AudioParameterInt& parameter, const juce::XmlElement& settings)
    {
        parameter = StateText::toInteger (settings.getStringAttribute (parameter.getParameterID()));
    }
}

void KrellformAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("root");
    root.createNewChildElement ("version")->addTextElement (stateFormatVersion);

    auto& settings = *root.createNewChildElement ("settings");
    saveFloat (settings, *mixParam);
    saveFloat (settings, *gainInParam);
    saveFloat (settings, *gainOutParam);
    saveFloat (settings, *driveParam);
    saveFloat (settings, *drive2Param);
    saveInt (settings, *toneParam);
    saveInt (settings, *tonePostParam);
    saveFloat (settings, *symmetryParam);
    saveInt (settings, *filterModeParam);

    XmlStateBlock::write (root, destData);
}

void KrellformAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto document = XmlStateBlock::read (data, sizeInBytes);

    if (document == nullptr)
        return;

    const auto* settings = findSettings (*document);

    if (settings == nullptr)
        return;

    restoreFloat (*mixParam, *settings);
    restoreFloat (*gainInParam, *settings);
    restoreFloat (*gainOutParam, *settings);

    // Older blocks carry a single "gain": it becomes the output gain with the input
    // gain at 0 dB. A negative one (or nan) leaves both gains as read above.
    if (settings->hasAttribute ("gain"))
    {
        const auto gain = StateText::toDouble (settings->getStringAttribute ("gain"));

        if (gain >= 0.0)
        {
            assignRestoredValue (*gainInParam, 0.0);
            assignRestoredValue (*gainOutParam, gain);
        }
    }

    restoreFloat (*driveParam, *settings);
    restoreFloat (*drive2Param, *settings);
    restoreInt (*toneParam, *settings);
    restoreInt (*tonePostParam, *settings);
    restoreFloat (*symmetryParam, *settings);
    restoreInt (*filterModeParam, *settings);
}
