#include "FloatRestore.h"

#include "NearestNeighbour.h"

namespace
{
    float floatFromBits (juce::uint32 bits) noexcept
    {
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // Non-negative floats are ordered like their bit patterns, and convertFrom0to1 never
    // decreases, so a binary search over the patterns from 0 to 1 finds the first
    // normalised value that reaches the target; it or its predecessor lands nearest.
    // Looking only next to convertTo0to1 (target) would not do: near the bottom of the
    // symmetric gains its answer can be tens of thousands of float steps off.
    float nearestNormalisedValue (const juce::AudioParameterFloat& parameter, float target) noexcept
    {
        constexpr juce::uint32 oneBits = 0x3f800000;
        juce::uint32 low = 0;
        juce::uint32 high = oneBits;

        while (low < high)
        {
            const auto middle = low + (high - low) / 2;

            if (parameter.convertFrom0to1 (floatFromBits (middle)) < target)
                low = middle + 1;
            else
                high = middle;
        }

        // The step below may land nearer; the one above never does.
        return nearestAmongNeighbours (floatFromBits (low), 1, [&] (float normalised) {
            return std::abs (parameter.convertFrom0to1 (normalised) - target);
        });
    }
}

void assignRestoredValue (juce::AudioParameterFloat& parameter, double value)
{
    const auto& range = parameter.range;
    const auto limited = juce::jlimit ((double) range.start, (double) range.end,
                                       std::isfinite (value) ? value : 0.0);
    const auto target = (float) limited;

    if (parameter.get() != target)
        parameter.setValueNotifyingHost (nearestNormalisedValue (parameter, target));
}
