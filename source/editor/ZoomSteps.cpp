/*
 * Turns a scale or an offered size into a whole zoom within the allowed steps, and lowers a zoom
 * until its picture fits the screen.
 */
#include "ZoomSteps.h"

#include <cmath>

namespace ZoomSteps
{
    int nearestTo (double requestedScale)
    {
        if (!std::isfinite (requestedScale))
            return smallest;

        // Limited before the cast, as a double beyond int's range has no defined conversion; 2.5
        // becomes 3, and 0 or less becomes 1.
        return (int) juce::jlimit ((double) smallest, (double) largest, std::round (requestedScale));
    }

    int fittingInto (int zoom, juce::Rectangle<int> screenArea, juce::Rectangle<int> pictureAtOne)
    {
        zoom = juce::jlimit (smallest, largest, zoom);

        while (zoom > smallest
               && (pictureAtOne.getWidth() * zoom > screenArea.getWidth() || pictureAtOne.getHeight() * zoom > screenArea.getHeight()))
            --zoom;

        return zoom;
    }

    int nearestFor (juce::Rectangle<int> offered, juce::Rectangle<int> pictureAtOne)
    {
        return nearestTo (juce::jmin ((double) offered.getWidth() / pictureAtOne.getWidth(),
                                      (double) offered.getHeight() / pictureAtOne.getHeight()));
    }
}
