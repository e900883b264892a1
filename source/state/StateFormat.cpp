#include "StateFormat.h"

#include "FloatRestore.h"
#include "ParameterTable.h"
#include "QualityInState.h"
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

    // The base keeps the parameters in the table's order, each of the class its row names.
    bool isFloat (int index)
    {
        return parameterTable[index].parameterClass == ParameterClass::floatingPoint;
    }

    juce::AudioParameterFloat& floatParameter (const juce::AudioProcessor& processor, int index)
    {
        return *static_cast<juce::AudioParameterFloat*> (processor.getParameters().getUnchecked (index));
    }

    juce::AudioParameterInt& intParameter (const juce::AudioProcessor& processor, int index)
    {
        return *static_cast<juce::AudioParameterInt*> (processor.getParameters().getUnchecked (index));
    }

    // Older blocks carry a single "gain": it becomes the output gain with the input gain
    // at 0 dB. A negative one (or nan) leaves both gains as read from their own attributes.
    void applyLegacyGain (const juce::AudioProcessor& processor, const juce::XmlElement& settings)
    {
        if (settings.hasAttribute ("gain"))
        {
            const auto gain = StateText::toDouble (settings.getStringAttribute ("gain"));

            if (gain >= 0.0)
            {
                assignRestoredValue (floatParameter (processor, ParameterIndex::gainIn), 0.0);
                assignRestoredValue (floatParameter (processor, ParameterIndex::gainOut), gain);
            }
        }
    }
}

void StateFormat::save (const juce::AudioProcessor& processor, Quality quality, juce::MemoryBlock& destination)
{
    juce::XmlElement root ("root");
    root.createNewChildElement ("version")->addTextElement (stateFormatVersion);

    auto& settings = *root.createNewChildElement ("settings");

    for (int index = 0; index < numParameters; ++index)
    {
        if (isFloat (index))
            saveFloat (settings, floatParameter (processor, index));
        else
            saveInt (settings, intParameter (processor, index));
    }

    QualityInState::write (quality, settings);

    XmlStateBlock::write (root, destination);
}

std::optional<Quality> StateFormat::restore (juce::AudioProcessor& processor, const void* data, int sizeInBytes)
{
    const auto document = XmlStateBlock::read (data, sizeInBytes);

    if (document == nullptr)
        return std::nullopt;

    const auto* settings = findSettings (*document);

    if (settings == nullptr)
        return std::nullopt;

    for (int index = 0; index < numParameters; ++index)
    {
        if (isFloat (index))
            restoreFloat (floatParameter (processor, index), *settings);
        else
            restoreInt (intParameter (processor, index), *settings);

        // Where it always stood: after both gains, before the drives.
        if (index == ParameterIndex::gainOut)
            applyLegacyGain (processor, *settings);
    }

    return QualityInState::read (*settings);
}
