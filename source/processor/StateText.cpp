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
        // Beyond this an exponent means infinity or zero anyway.
        constexpr int largestExponent = 99999;

        auto character = text.getCharPointer().findEndOfWhitespace();
        const auto negative = *character == '-';

        if (negative || *character == '+')
            ++character;

        juce::String digits;
        int fractionDigits = 0;

        for (; character.isDigit(); ++character)
            digits += *character;

        if (*character == '.')
            for (++character; character.isDigit(); ++character, ++fractionDigits)
                digits += *character;

        // No digits: nan, inf or no number at all, which the framework reads safely.
        if (digits.isEmpty())
            return text.getDoubleValue();

        digits = digits.trimCharactersAtStart ("0");

        if (digits.isEmpty())
            return negative ? -0.0 : 0.0;

        int exponent = 0;

        if (*character == 'e' || *character == 'E')
        {
            ++character;
            const auto negativeExponent = *character == '-';

            if (negativeExponent || *character == '+')
                ++character;

            for (; character.isDigit(); ++character)
                exponent = juce::jmin (exponent * 10 + (int) (*character - '0'), largestExponent);

            if (negativeExponent)
                exponent = -exponent;
        }

        // The same number with all its digits before the point: nothing counts as significant
        // that is not.
        return ((negative ? "-" : "") + digits + "e" + juce::String (exponent - fractionDigits)).getDoubleValue();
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
