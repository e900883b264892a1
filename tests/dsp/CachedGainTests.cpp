#include "CachedGain.h"
#include "FloatBits.h"

#include <gtest/gtest.h>

#include <limits>

// The same float as the framework for every level, whether the last one was the same
// (the cached gain) or another: repeats, both zeros, the floors and just above them.
TEST (CachedGain, SameFloatsAsTheFrameworkOverChangesAndRepeats)
{
    const float levels[] = { 0.0f, 0.0f, -0.0f, 12.0f, 12.0f, 12.000001f, 50.0f, -50.0f, -49.999996f,
                             -50.0f, -100.0f, -99.99999f, 1.0e-6f, -6.0f, 18.0f, 18.0f, 0.0f };

    for (const auto floorDb : { -50.0f, CachedGain::frameworkFloorDb })
    {
        CachedGain cached (floorDb);

        for (const auto level : levels)
            ASSERT_EQ (FloatBits::of (cached.of (level)), FloatBits::of (juce::Decibels::decibelsToGain (level, floorDb)))
                << level << " dB, floor " << floorDb;
    }

    CachedGain withDefaultFloor;
    EXPECT_EQ (FloatBits::of (withDefaultFloor.of (-99.5f)), FloatBits::of (juce::Decibels::decibelsToGain (-99.5f)));
    EXPECT_EQ (withDefaultFloor.of (-100.0f), juce::Decibels::decibelsToGain (-100.0f));
}

// A NaN level never counts as the same level, so the next real one is computed.
TEST (CachedGain, NaNLevelIsNeverTakenForTheLastOne)
{
    CachedGain cached (-50.0f);
    EXPECT_EQ (cached.of (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (FloatBits::of (cached.of (6.0f)), FloatBits::of (juce::Decibels::decibelsToGain (6.0f, -50.0f)));
}
