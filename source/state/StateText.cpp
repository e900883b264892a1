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
        // The framework's reader uses the first 18 significant digits, and MinGW's one
        // more for rounding; later ones only count as powers of ten. Handing it just
        // these, with the rest counted in the exponent, gives its result for the whole
        // number without copying a long one digit by digit.
        constexpr int digitsUsed = 19;
        // Still far beyond the exponents that give infinity or zero, and within an int.
        constexpr juce::int64 largestScale = 1000000;

        auto character = text.getCharPointer().findEndOfWhitespace();
        const auto negative = *character == '-';

        if (negative || *character == '+')
            ++character;

        char significant[digitsUsed];
        int numSignificant = 0;
        juce::int64 numDropped = 0, fractionDigits = 0;
        bool anyDigits = false;

        // Leading zeros, before or after the point, are not significant.
        const auto take = [&] (juce::juce_wchar digit) {
            anyDigits = true;

            if (numSignificant == digitsUsed)
                ++numDropped;
            else if (numSignificant > 0 || digit != '0')
                significant[numSignificant++] = (char) digit;
        };

        for (; character.isDigit(); ++character)
            take (*character);

        if (*character == '.')
            for (++character; character.isDigit(); ++character, ++fractionDigits)
                take (*character);

        // No digits: nan, inf or no number at all, which the framework reads safely.
        if (!anyDigits)
            return text.getDoubleValue();

        if (numSignificant == 0)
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
        const auto scale = juce::jlimit (-largestScale, largestScale, exponent - fractionDigits + numDropped);
        return ((negative ? "-" : "") + juce::String (significant, (size_t) numSignificant) + "e" + juce::String (scale))
            .getDoubleValue();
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
