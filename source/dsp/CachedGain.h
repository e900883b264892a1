#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

// A level in decibels as a linear gain, exactly the float juce::Decibels gives, computed
// again only when the level changes: the power costs more than a short block's samples.
class CachedGain
{
public:
    // juce::Decibels' own default floor, at or below which the gain is silence.
    static constexpr float frameworkFloorDb = -100.0f;

    explicit CachedGain (float silentAtOrBelowDb = frameworkFloorDb) noexcept
        : floorDb (silentAtOrBelowDb)
    {
    }

    float of (float decibels) noexcept
    {
        // A NaN level never matches, so it is always computed as the framework would.
        if (!(decibels == lastDecibels))
        {
            lastDecibels = decibels;
            gain = juce::Decibels::decibelsToGain (decibels, floorDb);
        }

        return gain;
    }

private:
    float floorDb;
    float lastDecibels = std::numeric_limits<float>::quiet_NaN();
    float gain = 0.0f;
};
