#include "ArctangentSpanCopies.h"
#include "ExactArctangent.h"
#include "FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

namespace
{
    std::uint32_t expectedBits (float x)
    {
        return FloatBits::of (static_cast<float> (std::atan (static_cast<double> (x))));
    }

    // Both signs of the values where the evaluation changes form or the rounding is delicate,
    // with their float neighbours: zeros, subnormals, the identity threshold, both reduction
    // points, 1, the largest float, infinity and NaNs with payloads (quiet and signalling);
    // the ends of the table's first half-octave, one within, the last one's end and the
    // largest magnitude estimated as itself.
    std::vector<float> delicateInputs()
    {
        const std::vector<std::uint32_t> magnitudes {
            0x00000000, 0x00000001, 0x007fffff, 0x00800000, 0x39000000, 0x397fffff,
            FloatBits::of (0.41421356f), FloatBits::of (1.0f), FloatBits::of (2.41421356f), FloatBits::of (1.0e8f),
            0x7f7fffff, 0x7f800000, 0x7f800001, 0x7fa00000, 0x7fc00000, 0x7fffffff,
            FloatBits::of (0.125f), FloatBits::of (0.1875f), FloatBits::of (1.5f), FloatBits::of (16.0f), 0x5f800000
        };

        std::vector<float> inputs;

        for (const auto magnitude : magnitudes)
            for (const auto neighbour : { magnitude - 1, magnitude, magnitude + 1 })
                for (const auto sign : { 0u, 0x80000000u })
                    inputs.push_back (FloatBits::withBits ((neighbour & 0x7fffffffu) | sign));

        return inputs;
    }
}

TEST (ExactArctangent, EqualsTheDoubleArctangentRoundedToFloatBitForBit)
{
    // Every float bit pattern is equally likely, so the sample spans every exponent;
    // krellform_arctangent_check covers all 2^32.
    std::mt19937 generator (20261221);
    auto inputs = delicateInputs();

    for (int i = 0; i < 10'000'000; ++i)
        inputs.push_back (FloatBits::withBits (generator()));

    for (const auto x : inputs)
        ASSERT_EQ (FloatBits::of (ExactArctangent::of (x)), expectedBits (x)) << "input bits " << std::hex << FloatBits::of (x);
}

TEST (ExactArctangent, PairsAndSpansGiveEachLaneItsOwnResult)
{
    // A lane that has to fall back must not disturb its neighbour, in either position
    // and for odd span lengths.
    const auto inputs = delicateInputs();

    for (size_t i = 0; i + 1 < inputs.size(); ++i)
    {
        const auto first = inputs[i], second = inputs[inputs.size() - 1 - i];
        const auto result = ExactArctangent::ofPair (ExactArctangent::Pair { first, second });
        ASSERT_EQ (FloatBits::of (result[0]), expectedBits (first));
        ASSERT_EQ (FloatBits::of (result[1]), expectedBits (second));
    }

    // Every copy of the span loop, at lengths around each one's vector width and around the
    // several vectors it evaluates side by side.
    for (const auto& copy : arctangentSpanCopiesHere())
        for (const auto length : { 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, (int) inputs.size() })
        {
            auto span = inputs;
            copy.run (span.data(), length);

            for (size_t i = 0; i < span.size(); ++i)
                ASSERT_EQ (FloatBits::of (span[i]), (int) i < length ? expectedBits (inputs[i]) : FloatBits::of (inputs[i]))
                    << copy.name << " length " << length << " index " << i;
        }
}

// The chain skips the arctangent of samples from where, clamped to the symmetry window, it
// is the window's bound: that magnitude has to be the least one with this property for
// either sign, found against the library's arctangent rounded to float, and a window
// edge beyond the arctangent's range is never reached. Zero and the subnormals stay out.
TEST (ExactArctangent, SaturationStartsAtTheLeastMagnitudeThatReachesTheBound)
{
    // As the chain's clamp, jlimit: the lower bound tested first.
    const auto clamped = [] (float x, float lower, float upper) {
        const auto y = static_cast<float> (std::atan (static_cast<double> (x)));
        return FloatBits::of (y < lower ? lower : (upper < y ? upper : y));
    };
    constexpr std::int32_t smallestNormal = 0x00800000, beyondInfinity = 0x7f800001;

    struct Case
    {
        float lower, upper;
    };
    const Case cases[] = { { -1.0f, 0.0f }, { -0.625f, 0.375f }, { -0.5f, 0.5f }, { -0.25f, 0.75f }, { 0.0f, 1.0f }, { 0.1f - 1.0f, 0.1f }, { -1.0e-6f, 1.0f - 1.0e-6f }, { -2.0f, 2.0f }, { -1.0f, 1.5707964f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "window " << c.lower << " to " << c.upper);
        const auto saturation = ExactArctangent::saturationOf (c.lower, c.upper);

        for (const auto& [from, sign, bound] : { std::tuple { saturation.upperFrom, 1.0f, c.upper },
                                                 std::tuple { saturation.lowerFrom, -1.0f, c.lower } })
        {
            ASSERT_GE (from, smallestNormal);
            ASSERT_LE (from, beyondInfinity);
            const auto reaches = [&] (std::int32_t magnitude) {
                return clamped (sign * FloatBits::withBits ((std::uint32_t) magnitude), c.lower, c.upper) == FloatBits::of (bound);
            };

            if (from == beyondInfinity)
            {
                EXPECT_FALSE (reaches (0x7f800000)) << "bound " << bound << " is reached";
                continue;
            }

            for (const auto magnitude : { from, std::min (from + 1, 0x7f800000), std::min (from + 1000, 0x7f800000), 0x7f800000 })
                EXPECT_TRUE (reaches (magnitude)) << "bound " << bound << " not reached at " << std::hex << magnitude;

            if (from > smallestNormal)
            {
                EXPECT_FALSE (reaches (from - 1)) << "bound " << bound << " reached below " << std::hex << from;
            }
        }
    }
}
