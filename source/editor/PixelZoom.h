#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component laid out and painted at 1x whose picture is shown a whole number of times
// larger, each of its pixels an exact square: the controls inside keep their 1x bounds and
// get their mouse positions through the zoom, and what they draw at 1x is what every zoom
// shows, only larger. At 1x it paints directly, as if there were no zoom at all.
class PixelZoom : public juce::Component
{
public:
    PixelZoom();

    // Enlarges the component about its top left corner.
    void setZoom (int newZoom);
    int getZoom() const noexcept { return zoom; }

    // What lies beneath the child components and over them, drawn at 1x.
    std::function<void (juce::Graphics&)> drawBeneathChildren, drawOverChildren;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    class NearestNeighbourImage;

    int zoom = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PixelZoom)
};
