#pragma once

#include <juce_core/juce_core.h>

// How numbers are spelled inside a saved state. Hosts compare state blocks byte for
// byte, and the blocks in existing projects use exactly these forms.
namespace StateText
{
    // The float's exact value widened to double, fixed notation, exactly 20 digits
    // after the point: 12.3f is "12.30000019073486328125", 50 is "50.00000000000000000000".
    juce::String fromFloat (float value);

    // Reads the number at the start of the text as the framework's getDoubleValue does
    // (0 when there is none, nan and inf as such), but exactly. The framework counts the
    // zeros after the point as significant and drops every digit after the 18th, so
    // tiny values would change on each reload; and it overflows an int on exponents
    // longer than nine digits. Time grows with the text's length alone, however long
    // a damaged block's number is.
    double toDouble (const juce::String& text);

    // Reads an integer the way C's atoi does: leading white space, an optional sign,
    // then decimal digits up to the first other character; 0 when there are none.
    // Values beyond int saturate instead of overflowing.
    int toInteger (const juce::String& text) noexcept;
}
