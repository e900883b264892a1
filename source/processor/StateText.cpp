#include "StateText.h"

#include <limits>

namespace StateText
{
    juce::String fromFloat (float value)
    {
        // juce::String formats through a classic-locale stream, so a host's locale can
        // never turn the point into a comma.
        return juce::String ((double) value, 20, false);
    }

    int toInteger (const juce::String& text) noexcept
    {
        auto character = text.getCharPointer();

        while (*character == ' ' || (*character >= '\t' && *character <= '\r'))
            ++character;

        const auto negative = *character == '-';

        if (negative || *character == '+')
            ++character;

        // Accumulated as a negative number, whose range includes the int minimum.
        constexpr auto lowest = std::numeric_limits<int>::lowest();
        int accumulated = 0;

        for (; *character >= '0' && *character <= '9'; ++character)
        {
            const auto digit = (int) (*character - '0');

            if (accumulated < (lowest + digit) / 10)
                return negative ? lowest : std::numeric_limits<int>::max();

            accumulated = accumulated * 10 - digit;
        }

        if (negative)
            return accumulated;

        return accumulated == lowest ? std::numeric_limits<int>::max() : -accumulated;
    }
}
