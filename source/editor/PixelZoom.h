#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A component laid out and painted at 1x whose picture, wherever it is drawn a whole number
// of times larger (the editor's zoom, a host's scale, a desktop's), is its 1x picture with
// each pixel an exact square: what the controls draw at 1x is what every zoom shows, only
// larger. At 1x, or at a fraction, it paints as any component does.
class PixelZoom : public juce::Component
{
public:
    PixelZoom();

    // What lies beneath the child components and over them, drawn at 1x.
    std::function<void (juce::Graphics&)> drawBeneathChildren, drawOverChildren;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    class NearestNeighbourImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PixelZoom)
};
