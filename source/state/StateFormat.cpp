#include "StateFormat.h"

#include "FloatRestore.h"
#include "ParameterSet.h"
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

    void saveParameter (juce::XmlElement& settings, const juce::AudioProcessor& processor, const ParameterInfo& info,
                        int index)
    {
        if (info.parameterClass == ParameterClass::floatingPoint)
            settings.setAttribute (info.id, StateText::fromFloat (floatParameterOf (processor, index).get()));
        else
            settings.setAttribute (info.id, intParameterOf (processor, index).get());
    }

    void restoreParameter (juce::AudioProcessor& processor, const ParameterInfo& info, int index,
                           const juce::XmlElement& settings)
    {
        const auto present = settings.hasAttribute (info.id);
        const auto text = settings.getStringAttribute (info.id);

        if (info.parameterClass == ParameterClass::floatingPoint)
            assignRestoredValue (floatParameterOf (processor, index),
                                 present ? StateText::toDouble (text) : valueWhenMissing (info));
        else
            intParameterOf (processor, index) = present ? StateText::toInteger (text) : (int) valueWhenMissing (info);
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
                assignRestoredValue (floatParameterOf (processor, ParameterIndex::gainIn), 0.0);
                assignRestoredValue (floatParameterOf (processor, ParameterIndex::gainOut), gain);
            }
        }
    }
}

void StateFormat::save (const juce::AudioProcessor& processor, Quality quality, const StateSettings& settings,
                        juce::MemoryBlock& destination, Rows rows)
{
    juce::XmlElement root ("root");
    root.createNewChildElement ("version")->addTextElement (stateFormatVersion);

    auto& element = *root.createNewChildElement ("settings");

    for (int index = 0; index < rows.count; ++index)
        saveParameter (element, processor, rows.first[index], index);

    for (int index = 0; index < StateSettingIndex::count; ++index)
        SettingInState::write (stateSettingTable[(size_t) index], settings.choiceOf (index), element);

    QualityInState::write (quality, element);

    XmlStateBlock::write (root, destination);
}

std::optional<Quality> StateFormat::restore (juce::AudioProcessor& processor, StateSettings& settings, const void* data,
                                             int sizeInBytes, Rows rows)
{
    const auto document = XmlStateBlock::read (data, sizeInBytes);

    if (document == nullptr)
        return std::nullopt;

    const auto* element = findSettings (*document);

    if (element == nullptr)
        return std::nullopt;

    for (int index = 0; index < rows.count; ++index)
    {
        restoreParameter (processor, rows.first[index], index, *element);

        // Where it always stood: after both gains, before the drives.
        if (index == ParameterIndex::gainOut)
            applyLegacyGain (processor, *element);
    }

    for (int index = 0; index < StateSettingIndex::count; ++index)
        settings.setChoice (index, SettingInState::read (stateSettingTable[(size_t) index], *element));

    return QualityInState::read (*element);
}
