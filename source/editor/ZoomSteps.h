#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's sizes: its 1x picture enlarged a whole number of times, so that every pixel
// stays a square of equal pixels however the host or the desktop scales.
namespace ZoomSteps
{
    inline constexpr int smallest = 1;
    inline constexpr int largest = 4;

    // The whole number nearest to a scale a host or desktop asks for; a scale that is no
    // number, or none at all, is 1x.
    int nearestTo (double requestedScale);

    // The zoom itself where the enlarged picture fits the area, else the largest that does;
    // 1x on a screen smaller than the editor itself.
    int fittingInto (int zoom, juce::Rectangle<int> screenArea, juce::Rectangle<int> pictureAtOne);

    // The whole zoom nearest to a size a host offers the picture; the side offered less
    // decides, so that the picture keeps its shape.
    int nearestFor (juce::Rectangle<int> offered, juce::Rectangle<int> pictureAtOne);
}
