#include "KrellformIcon.h"

#include "ArtworkPalette.h"

#include <cmath>

namespace
{
    // Where the hard clipper flattens the wave's top, as a fraction of its swing.
    constexpr float hardCeiling = 0.55f;
    // How far the soft clipper bends the wave's bottom.
    constexpr float softDrive = 2.2f;

    float clippedWave (float phase)
    {
        const auto sine = std::sin (juce::MathConstants<float>::twoPi * phase);

        if (sine > 0.0f)
            return juce::jmin (sine, hardCeiling) / hardCeiling;

        return std::tanh (softDrive * sine) / std::tanh (softDrive);
    }

    // The editor's colours are for a large panel; at 16 pixels the wave needs more light.
    juce::Colour lit (juce::Colour colour)
    {
        return colour.withMultipliedBrightness (1.6f).withMultipliedSaturation (0.85f);
    }
}

juce::Image drawKrellformIcon (int size)
{
    juce::Image icon (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    juce::Graphics g (icon);
    const auto side = (float) size;

    // The well in a frame of ink, and of the panel's colour where there is room for
    // both, with corners that still read as a square at 16 pixels.
    const auto outer = juce::Rectangle<float> (side, side);
    const auto frame = juce::jmax (1.0f, side / 24.0f);
    const auto rings = size > 24 ? 2.0f : 1.0f;
    const auto corner = side * 0.18f;
    g.setColour (ArtworkPalette::ink);
    g.fillRoundedRectangle (outer, corner);
    g.setColour (ArtworkPalette::panel);
    g.fillRoundedRectangle (outer.reduced (frame), corner - frame);
    g.setColour (ArtworkPalette::well);
    g.fillRoundedRectangle (outer.reduced (rings * frame), corner - rings * frame);

    // One period, from the left edge to the right, over most of the height; never
    // thinner than two pixels, so that it stays a line at the smallest sizes.
    const auto stroke = juce::jmax (2.0f, side / 8.5f);
    const auto area = outer.reduced (rings * frame + stroke * 0.75f);
    juce::Path wave;
    const auto steps = juce::jmax (32, size);

    for (int step = 0; step <= steps; ++step)
    {
        const auto phase = (float) step / (float) steps;
        const auto point = juce::Point<float> (area.getX() + phase * area.getWidth(),
                                               area.getCentreY() - clippedWave (phase) * area.getHeight() * 0.5f);

        if (step == 0)
            wave.startNewSubPath (point);
        else
            wave.lineTo (point);
    }

    g.setGradientFill (juce::ColourGradient (lit (ArtworkPalette::topRule), area.getX(), 0.0f,
                                             lit (ArtworkPalette::bottomRule), area.getRight(), 0.0f, false));
    g.strokePath (wave, juce::PathStrokeType (stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    return icon;
}
