#pragma once

#include "Quality.h"

#include <juce_core/juce_core.h>

// The quality as the saved state keeps it: an attribute of the settings element, there
// only when the quality is high, so that every state saved at the default keeps the bytes
// it always had. Versions that know nothing of it read the other attributes by name and
// pass this one by, so a high state loads there as the legacy sound.
namespace QualityInState
{
    // Sets the attribute for high, takes it away for legacy.
    void write (Quality quality, juce::XmlElement& settings);

    // A state without the attribute, or with a value this version does not know, is legacy.
    Quality read (const juce::XmlElement& settings);
}
