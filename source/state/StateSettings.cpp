/*
 * Converts one setting between its index in memory and its choice's text in an XML attribute, so
 * the saved form does not depend on the choices' order.
 */
#include "StateSettings.h"

void SettingInState::write (const StateSettingInfo& info, int choice, juce::XmlElement& settings)
{
    // An index outside the choices is skipped as well, since it would read past the array.
    if (choice != info.defaultChoice && juce::isPositiveAndBelow (choice, info.numChoices))
        settings.setAttribute (info.attribute, info.choices[choice]);
}

int SettingInState::read (const StateSettingInfo& info, const juce::XmlElement& settings)
{
    if (!settings.hasAttribute (info.attribute))
        return choiceWhenMissing (info);

    const auto text = settings.getStringAttribute (info.attribute);

    for (int choice = 0; choice < info.numChoices; ++choice)
        if (text == info.choices[choice])
            return choice;

    return info.defaultChoice;
}
