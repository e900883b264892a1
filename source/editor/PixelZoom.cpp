#include "PixelZoom.h"

#include <algorithm>
#include <cmath>

// The component's 1x picture and its enlargement, kept between paints. Only what was
// invalidated is painted and copied out again, each pixel into an N x N square by plain
// copies: the framework's own resampling of a transformed image lands a pixel off at odd
// zooms. The enlargement is then drawn undoing the scale, which is a plain blit.
class PixelZoom::NearestNeighbourImage : public juce::CachedComponentImage
{
public:
    explicit NearestNeighbourImage (juce::Component& componentToCache)
        : owner (componentToCache)
    {
    }

    void paint (juce::Graphics& g) override
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto wholeScale = (int) std::lround (scale);

        if (wholeScale < 2 || std::abs (scale - (float) wholeScale) > 1.0e-4f)
        {
            releaseResources();
            owner.paintEntireComponent (g, true);
            return;
        }

        const auto bounds = owner.getLocalBounds();

        if (picture.getBounds() != bounds || wholeScale != zoom)
        {
            zoom = wholeScale;
            picture = juce::Image (juce::Image::ARGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), true);
            enlarged = juce::Image (juce::Image::ARGB, picture.getWidth() * zoom, picture.getHeight() * zoom, true);
            stale = bounds;
        }

        for (const auto& area : stale)
            paintAgain (area);

        stale.clear();

        g.drawImageTransformed (enlarged, juce::AffineTransform::scale (1.0f / (float) zoom));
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
        enlarged = {};
    }

private:
    // The framework's renderer gives a scaled image a little less coverage where it meets
    // the edge of a clip: the area is painted with a margin, on a cleared picture as a
    // first paint is, and only its inside is enlarged.
    void paintAgain (juce::Rectangle<int> area)
    {
        const auto withMargin = area.expanded (clipMargin).getIntersection (picture.getBounds());
        picture.clear (withMargin);
        {
            juce::Graphics pictureGraphics (picture);
            pictureGraphics.reduceClipRegion (withMargin);
            owner.paintEntireComponent (pictureGraphics, true);
        }
        enlarge (area);
    }

    void enlarge (juce::Rectangle<int> area)
    {
        area = area.getIntersection (picture.getBounds());
        const juce::Image::BitmapData source (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                              juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData target (enlarged, area.getX() * zoom, area.getY() * zoom, area.getWidth() * zoom,
                                              area.getHeight() * zoom, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
        {
            const auto* from = reinterpret_cast<const juce::uint32*> (source.getLinePointer (y));
            auto* firstRow = reinterpret_cast<juce::uint32*> (target.getLinePointer (y * zoom));

            for (int x = 0; x < area.getWidth(); ++x)
                std::fill_n (firstRow + x * zoom, zoom, from[x]);

            for (int copy = 1; copy < zoom; ++copy)
                std::copy_n (firstRow, area.getWidth() * zoom, reinterpret_cast<juce::uint32*> (target.getLinePointer (y * zoom + copy)));
        }
    }

    static constexpr int clipMargin = 2;

    juce::Component& owner;
    int zoom = 1;
    juce::Image picture, enlarged;
    juce::RectangleList<int> stale;
};

PixelZoom::PixelZoom()
{
    setOpaque (true);
    setCachedComponentImage (new NearestNeighbourImage (*this));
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
