#include "ZoomConstrainer.h"

#include "ZoomSteps.h"

ZoomConstrainer::ZoomConstrainer (juce::Rectangle<int> picture, std::function<juce::Rectangle<int>()> screen)
    : pictureAtOne (picture), screenArea (std::move (screen))
{
    const auto largest = sizeAt (ZoomSteps::largest);
    setSizeLimits (pictureAtOne.getWidth(), pictureAtOne.getHeight(), largest.getWidth(), largest.getHeight());
    setFixedAspectRatio ((double) pictureAtOne.getWidth() / pictureAtOne.getHeight());
}

int ZoomConstrainer::zoomFor (juce::Rectangle<int> offered) const
{
    return ZoomSteps::fittingInto (ZoomSteps::nearestFor (offered, pictureAtOne), screenArea(), pictureAtOne);
}

juce::Rectangle<int> ZoomConstrainer::sizeAt (int zoom) const
{
    return { pictureAtOne.getWidth() * zoom, pictureAtOne.getHeight() * zoom };
}

// The limits are the parent's area or the screen's, as the framework finds them; the
// screen the editor is on is what counts, wherever its host's window is.
void ZoomConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>&, const juce::Rectangle<int>&,
                                   bool isStretchingTop, bool isStretchingLeft, bool, bool)
{
    const auto size = sizeAt (zoomFor (bounds));
    const auto x = isStretchingLeft ? bounds.getRight() - size.getWidth() : bounds.getX();
    const auto y = isStretchingTop ? bounds.getBottom() - size.getHeight() : bounds.getY();
    bounds = size.withPosition (x, y);
}
