#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The sizes a host may give the editor: its 1x picture enlarged a whole number of times,
// and never larger than the screen it is on. A size between two steps becomes the nearest.
// The limits and the shape are the same steps', for a host that reads only those.
class ZoomConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    ZoomConstrainer (juce::Rectangle<int> pictureAtOne, std::function<juce::Rectangle<int>()> screenArea);

    // The whole zoom that a size offered for the editor comes to.
    int zoomFor (juce::Rectangle<int> offered) const;
    juce::Rectangle<int> sizeAt (int zoom) const;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

private:
    juce::Rectangle<int> pictureAtOne;
    std::function<juce::Rectangle<int>()> screenArea;
};
