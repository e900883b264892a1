#pragma once

#include "ResponsePlot.h"

#include <initializer_list>

// Reading a drawn plot back: whether a colour lies near a point, allowing for the curves'
// anti-aliased edges.
inline bool colourNear (const juce::Image& image, juce::Point<float> point, juce::Colour colour, int radius = 2)
{
    constexpr int tolerance = 12;
    const auto centre = point.roundToInt();

    for (int y = centre.y - radius; y <= centre.y + radius; ++y)
        for (int x = centre.x - radius; x <= centre.x + radius; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (std::abs (pixel.getRed() - colour.getRed()) <= tolerance && std::abs (pixel.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (pixel.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }

    return false;
}

inline bool anyColourNear (const juce::Image& image, juce::Point<float> point, std::initializer_list<juce::Colour> colours)
{
    for (const auto& colour : colours)
        if (colourNear (image, point, colour))
            return true;

    return false;
}

// Any of the curve colours of the transfer and response charts.
inline bool curveNear (const juce::Image& image, juce::Point<float> point)
{
    using namespace ResponsePlot;
    return anyColourNear (image, point,
                          { positiveCurve().left, positiveCurve().right, negativeCurve().left, negativeCurve().right,
                            responseCurve().left, responseCurve().right });
}
