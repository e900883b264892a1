/*
 * Keeps the quality as one optional attribute, written and matched by the same constants.
 */
#include "QualityInState.h"

namespace
{
    constexpr auto attribute = "quality";
    constexpr auto highText = "high";
}

void QualityInState::write (Quality quality, juce::XmlElement& settings)
{
    // An element reused from a high state would otherwise still read as high.
    if (quality == Quality::high)
        settings.setAttribute (attribute, highText);
    else
        settings.removeAttribute (attribute);
}

Quality QualityInState::read (const juce::XmlElement& settings)
{
    return settings.getStringAttribute (attribute) == highText ? Quality::high : Quality::legacy;
}
