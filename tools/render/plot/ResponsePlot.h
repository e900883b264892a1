#pragma once

#include "ResponseMeasurement.h"
#include "Spectrum.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>

// The picture of what a plug-in's settings do, in the look of the editor's artwork: the
// transfer curve and the magnitude response side by side, and below them the spectra of
// a render's input and output when there was a render, beside the harmonics and aliases
// of a 5 kHz tone when they were measured.
namespace ResponsePlot
{
    inline constexpr int width = 1200;
    inline constexpr int height = 800;

    struct Content
    {
        // The plug-in, its format and version, the rate and the block size.
        juce::String heading;
        // Each parameter as it shows, "MIX 50.00", in the plug-in's order.
        juce::StringArray settings;
        double sampleRate;
        std::vector<ResponseMeasurement::TransferPoint> transfer;
        std::vector<ResponseMeasurement::ResponsePoint> response;
        // Empty without a render.
        std::vector<Spectrum::Point> inputSpectrum, outputSpectrum;
        // The 5 kHz tone's harmonics and aliases; not drawn without it.
        std::optional<ResponseMeasurement::Aliasing> aliasing;
    };

    // One chart: the well its curves are drawn in, and the values at the well's edges.
    struct Chart
    {
        juce::Rectangle<int> well;
        double left, right;
        bool logarithmic;
        double bottom, top;

        juce::Point<float> pointAt (double x, double y) const;
    };

    // The curves' colours: each one's left channel is drawn thick, the right thin over it.
    struct CurveColours
    {
        juce::Colour left, right;
    };

    const CurveColours& positiveCurve();
    const CurveColours& negativeCurve();
    const CurveColours& responseCurve();
    juce::Colour inputSpectrumColour();
    juce::Colour outputSpectrumColour();
    juce::Colour harmonicColour();
    juce::Colour aliasColour();

    struct Picture
    {
        juce::Image image;
        Chart transfer, response;
        std::optional<Chart> spectra, aliases;
    };

    Picture draw (const Content& content);
}
