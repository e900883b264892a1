// The picture drawn from known numbers: its size, the charts' frames, and each curve where
// its numbers put it and nowhere else.

#include "ArtworkPalette.h"
#include "PlotPixels.h"
#include "ResponsePlot.h"

#include <gtest/gtest.h>

using namespace ResponsePlot;

namespace
{
    // Left channel unity, right 12 dB lower, the negative side 6 dB below the positive;
    // a response flat at -6 dB on the left and falling on the right.
    Content knownNumbers (bool withSpectra)
    {
        Content content;
        content.heading = "KRELLFORM 1.3 VST3   48000 HZ   BLOCK 512";
        content.settings = { "MIX 50.00", "GAIN IN 0.00", "TONE 20" };
        content.sampleRate = 48000.0;

        for (double level = -60.0; level <= 6.0; level += 0.5)
            content.transfer.push_back ({ level, { level, level - 12.0 }, { level - 6.0, level - 18.0 } });

        for (double frequency = 20.0; frequency < 23760.0; frequency *= 1.03)
            content.response.push_back ({ frequency, { -6.0, -6.0 - 20.0 * std::log10 (frequency / 20.0) } });

        if (withSpectra)
            for (double frequency = 5.0; frequency <= 24000.0; frequency += 5.0)
            {
                content.inputSpectrum.push_back ({ frequency, std::abs (frequency - 1000.0) < 3.0 ? -12.0 : -120.0 });
                content.outputSpectrum.push_back ({ frequency, -130.0 });
            }

        return content;
    }

    juce::Colour pixelAt (const juce::Image& image, juce::Point<int> point)
    {
        return image.getPixelAt (point.x, point.y);
    }
}

TEST (ResponsePlot, IsTwelveHundredByEightHundred)
{
    const auto picture = draw (knownNumbers (false));
    EXPECT_EQ (picture.image.getWidth(), 1200);
    EXPECT_EQ (picture.image.getHeight(), 800);
    EXPECT_FALSE (picture.spectra.has_value());
}

TEST (ResponsePlot, AxesSpanTheMeasurement)
{
    const auto picture = draw (knownNumbers (false));
    EXPECT_EQ (picture.transfer.left, -60.0);
    EXPECT_EQ (picture.transfer.right, 6.0);
    EXPECT_LE (picture.transfer.bottom, -78.0);
    EXPECT_GE (picture.transfer.top, 6.0);
    EXPECT_EQ (picture.response.left, 20.0);
    EXPECT_EQ (picture.response.right, 24000.0);
    EXPECT_TRUE (picture.response.logarithmic);
    EXPECT_GE (picture.response.top, -6.0);
}

TEST (ResponsePlot, FramesAroundEveryChart)
{
    const auto picture = draw (knownNumbers (true));
    ASSERT_TRUE (picture.spectra.has_value());

    for (const auto* chart : { &picture.transfer, &picture.response, &*picture.spectra })
    {
        const auto frame = chart->well.expanded (1);
        // The transfer chart's frame shades from soft to hard, as the gain box of the artwork.
        const auto leftColour = chart == &picture.transfer ? ArtworkPalette::soft : ArtworkPalette::ink;
        const auto rightColour = chart == &picture.transfer ? ArtworkPalette::hard : ArtworkPalette::ink;

        EXPECT_TRUE (colourNear (picture.image, frame.getCentre().withX (frame.getX()).toFloat(), leftColour, 0));
        EXPECT_TRUE (colourNear (picture.image, frame.getCentre().withX (frame.getRight() - 1).toFloat(), rightColour, 0));
        const auto top = pixelAt (picture.image, frame.getCentre().withY (frame.getY()));
        EXPECT_EQ (top, pixelAt (picture.image, frame.getCentre().withY (frame.getBottom() - 1)));
        EXPECT_NE (top, ArtworkPalette::well);
        EXPECT_NE (top, ArtworkPalette::panel);
    }
}

TEST (ResponsePlot, CurvesLieWhereTheirNumbersAre)
{
    const auto picture = draw (knownNumbers (false));
    const auto& image = picture.image;
    const auto& transfer = picture.transfer;
    const auto& response = picture.response;

    const struct
    {
        const char* what;
        juce::Point<float> point;
        juce::Colour colour;
    } curves[] {
        { "left positive", transfer.pointAt (-30.0, -30.0), positiveCurve().left },
        { "right positive", transfer.pointAt (-30.0, -42.0), positiveCurve().right },
        { "left negative", transfer.pointAt (-20.0, -26.0), negativeCurve().left },
        { "right negative", transfer.pointAt (-20.0, -38.0), negativeCurve().right },
        { "left response", response.pointAt (1000.0, -6.0), responseCurve().left },
        { "right response", response.pointAt (200.0, -26.0), responseCurve().right },
    };

    for (const auto& curve : curves)
        EXPECT_TRUE (colourNear (image, curve.point, curve.colour)) << curve.what;

    for (const auto& empty : { transfer.pointAt (-33.0, -3.0), transfer.pointAt (-9.0, -51.0), response.pointAt (1100.0, -33.0) })
        EXPECT_FALSE (curveNear (image, empty)) << empty.toString();
}

TEST (ResponsePlot, SpectraOnlyWithARender)
{
    const auto picture = draw (knownNumbers (true));
    ASSERT_TRUE (picture.spectra.has_value());
    EXPECT_TRUE (colourNear (picture.image, picture.spectra->pointAt (1000.0, -12.0), inputSpectrumColour()));
    EXPECT_FALSE (colourNear (picture.image, picture.spectra->pointAt (3000.0, -60.0), inputSpectrumColour()));

    // Without one the first two charts take the whole height.
    const auto withoutSpectra = draw (knownNumbers (false));
    EXPECT_GT (withoutSpectra.transfer.well.getHeight(), picture.transfer.well.getHeight());
    EXPECT_GT (withoutSpectra.transfer.well.getBottom(), picture.spectra->well.getY());
}

// The harmonics stand as stems in their colour, the aliases are a line in another, and
// the chart sits beside the render's spectra when there are both.
TEST (ResponsePlot, HarmonicsAndAliasesInTheirOwnColours)
{
    for (auto withSpectra : { false, true })
    {
        auto content = knownNumbers (withSpectra);
        ResponseMeasurement::Aliasing aliasing { {}, -28.0 };

        for (double frequency = 5.0; frequency <= 24000.0; frequency += 5.0)
        {
            const auto harmonic = std::fmod (frequency, 5000.0) == 0.0;
            const auto level = harmonic ? -12.0 : std::abs (frequency - 3000.0) < 3.0 ? -40.0
                                                                                      : -150.0;
            aliasing.bands.push_back ({ frequency, level, harmonic });
        }

        content.aliasing = aliasing;
        const auto picture = draw (content);
        ASSERT_TRUE (picture.aliases.has_value());
        const auto& chart = *picture.aliases;

        EXPECT_TRUE (colourNear (picture.image, chart.pointAt (5000.0, -60.0), harmonicColour()));
        EXPECT_TRUE (colourNear (picture.image, chart.pointAt (3000.0, -40.0), aliasColour()));
        EXPECT_FALSE (colourNear (picture.image, chart.pointAt (3000.0, -80.0), harmonicColour()));
        EXPECT_FALSE (colourNear (picture.image, chart.pointAt (5000.0, 0.0), harmonicColour()));

        if (withSpectra)
            EXPECT_LT (chart.well.getRight(), picture.spectra->well.getX());
    }
}
