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

    double toDouble (const juce::String& text)
    {
        // Beyond four digits an exponent means infinity or zero anyway.
        constexpr int longestExponent = 4;

        auto character = text.getCharPointer().findEndOfWhitespace();

        if (*character == '-' || *character == '+')
            ++character;

        while (character.isDigit() || *character == '.')
            ++character;

        if (*character != 'e' && *character != 'E')
            return text.getDoubleValue();

        ++character;

        if (*character == '-' || *character == '+')
            ++character;

        while (*character == '0')
            ++character;

        const auto exponentStart = character;

        while (character.isDigit())
            ++character;

        if (character.getAddress() - exponentStart.getAddress() <= longestExponent)
            return text.getDoubleValue();

        return (juce::String (text.getCharPointer(), exponentStart) + "9999" + juce::String (character)).getDoubleValue();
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
