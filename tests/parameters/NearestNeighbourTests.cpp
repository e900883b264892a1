/*
 * Runs nearestAmongNeighbours over made-up distances. Each case gives a starting float, how many
 * float steps the search may go to either side, and the distances at a few chosen steps. The
 * callback turns each float it is asked about into its step count from the start and looks that
 * up; the float returned is then judged by the same count.
 */
#include "NearestNeighbour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

namespace
{
    // For floats from 0 up, the next float has the next bit pattern, even across a power of two
    // such as 0.5 where the spacing changes, so a difference of two results counts steps. The
    // 64-bit type keeps that difference from overflowing.
    std::int64_t bitsOf (float value)
    {
        std::int32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    // Distances by float steps from the start; every value not listed is far away.
    using Landscape = std::map<int, double>;

    struct Case
    {
        const char* what;
        float start;
        int reach;
        Landscape distances;
        int expectedSteps; // from the start, negative towards 0
    };

    const Case cases[] = {
        { "the start is nearest", 0.5f, 3, { { 0, 0.1 }, { -1, 0.2 }, { 1, 0.3 } }, 0 },
        { "nearer below", 0.5f, 3, { { 0, 0.3 }, { -2, 0.1 } }, -2 },
        { "nearer above", 0.5f, 3, { { 0, 0.3 }, { 3, 0.1 } }, 3 },
        { "nearest beyond the reach is not seen", 0.5f, 2, { { 0, 0.3 }, { -3, 0.0 }, { 3, 0.0 } }, 0 },
        { "a tie keeps the start", 0.5f, 3, { { 0, 0.1 }, { -1, 0.1 }, { 1, 0.1 } }, 0 },
        { "a tie between the sides keeps the side towards 0", 0.5f, 3, { { 0, 0.3 }, { -2, 0.1 }, { 2, 0.1 } }, -2 },
        { "at 0 only the steps above are new", 0.0f, 3, { { 0, 0.3 }, { 1, 0.1 } }, 1 },
        { "at 1 only the steps below are new", 1.0f, 3, { { 0, 0.3 }, { -1, 0.1 } }, -1 },
        { "no reach keeps the start", 0.5f, 0, { { 0, 0.3 }, { -1, 0.0 } }, 0 },
    };
}

TEST (NearestNeighbour, FindsTheNearestWithinReachAndKeepsTheEarlierOnTies)
{
    for (const auto& c : cases)
    {
        const auto distanceAt = [&] (float normalised) {
            EXPECT_GE (normalised, 0.0f) << c.what;
            EXPECT_LE (normalised, 1.0f) << c.what;
            const auto found = c.distances.find ((int) (bitsOf (normalised) - bitsOf (c.start)));
            // 1.0 is more than any distance listed above, so a step that is not listed never wins.
            return found != c.distances.end() ? found->second : 1.0;
        };

        const auto nearest = nearestAmongNeighbours (c.start, c.reach, distanceAt);

        EXPECT_EQ (bitsOf (nearest) - bitsOf (c.start), c.expectedSteps) << c.what;
    }
}
