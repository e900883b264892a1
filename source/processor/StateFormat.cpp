#include "KrellformAudioProcessor.h"

#include "FloatRestore.h"
#include "ParameterTable.h"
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

    // Older blocks carry a single "gain": it becomes the output gain with the input gain
    // at 0 dB. A negative one (or nan) leaves both gains as read from their own attributes.
    void applyLegacyGain (KrellformAudioProcessor& processor, const juce::XmlElement& settings)
    {
        if (settings.hasAttribute ("gain"))
        {
            const auto gain = StateText::toDouble (settings.getStringAttribute ("gain"));

            if (gain >= 0.0)
            {
                assignRestoredValue (*processor.gainInParam, 0.0);
                assignRestoredValue (*processor.gainOutParam, gain);
            }
        }
    }

    // The base keeps the parameters in the table's order, each of the class its row names.
    bool isFloat (int index)
    {
        return parameterTable[index].parameterClass == ParameterClass::floatingPoint;
    }

    juce::AudioParameterFloat& floatParameter (juce::AudioProcessor& processor, int index)
    {
        return *static_cast<juce::AudioParameterFloat*> (processor.getParameters()[index]);
    }

    juce::AudioParameterInt& intParameter (juce::AudioProcessor& processor, int index)
    {
        return *static_cast<juce::AudioParameterInt*> (processor.getParameters()[index]);
    }
}

void KrellformAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root ("root");
    root.createNewChildElement ("version")->addTextElement (stateFormatVersion);

    auto& settings = *root.createNewChildElement ("settings");

    for (int index = 0; index < numParameters; ++index)
    {
        if (isFloat (index))
            saveFloat (settings, floatParameter (*this, index));
        else
            saveInt (settings, intParameter (*this, index));
    }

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

    for (int index = 0; index < numParameters; ++index)
    {
        if (isFloat (index))
            restoreFloat (floatParameter (*this, index), *settings);
        else
            restoreInt (intParameter (*this, index), *settings);

        // Where it always stood: after both gains, before the drives.
        if (index == ParameterIndex::gainOut)
            applyLegacyGain (*this, *settings);
    }
}
