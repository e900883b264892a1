#include "PixelZoom.h"

// The component's 1x picture, kept between paints and drawn through the zoom without
// smoothing. Only what was invalidated is painted again, so a moving bar costs its own
// rectangle at 1x, and the enlarging is a copy.
class PixelZoom::NearestNeighbourImage : public juce::CachedComponentImage
{
public:
    explicit NearestNeighbourImage (juce::Component& componentToCache)
        : owner (componentToCache)
    {
    }

    void paint (juce::Graphics& g) override
    {
        const auto bounds = owner.getLocalBounds();

        if (picture.getBounds() != bounds)
        {
            picture = juce::Image (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), true);
            stale = bounds;
        }

        if (!stale.isEmpty())
        {
            juce::Graphics pictureGraphics (picture);
            pictureGraphics.reduceClipRegion (stale);

            for (const auto& area : stale)
                picture.clear (area);

            owner.paintEntireComponent (pictureGraphics, true);
            stale.clear();
        }

        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageAt (picture, 0, 0);
    }

    bool invalidateAll() override
    {
        stale = owner.getLocalBounds();
        return true;
    }

    bool invalidate (const juce::Rectangle<int>& area) override
    {
        stale.add (area.getIntersection (owner.getLocalBounds()));
        return true;
    }

    void releaseResources() override
    {
        picture = {};
    }

private:
    juce::Component& owner;
    juce::Image picture;
    juce::RectangleList<int> stale;
};

PixelZoom::PixelZoom()
{
    setOpaque (true);
}

void PixelZoom::setZoom (int newZoom)
{
    if (newZoom == zoom)
        return;

    zoom = newZoom;
    setTransform (juce::AffineTransform::scale ((float) zoom));
    setCachedComponentImage (zoom == 1 ? nullptr : new NearestNeighbourImage (*this));
    repaint();
}

void PixelZoom::paint (juce::Graphics& g)
{
    if (drawBeneathChildren != nullptr)
        drawBeneathChildren (g);
}

void PixelZoom::paintOverChildren (juce::Graphics& g)
{
    if (drawOverChildren != nullptr)
        drawOverChildren (g);
}
