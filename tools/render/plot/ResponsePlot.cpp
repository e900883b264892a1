#include "ResponsePlot.h"

#include "ArtworkPalette.h"
#include "PixelFont.h"

#include <cmath>

namespace ResponsePlot
{
    namespace
    {
        using ResponseMeasurement::silenceDb;

        // The artwork is shown at twice its size in the editor; text here is the same.
        constexpr int textScale = 2;
        constexpr int titleScale = 3;
        constexpr int margin = 24;
        constexpr int lineHeight = 16;

        // Room around a well: its title and the vertical axis's title above, tick labels to
        // the left and below, and below them the horizontal axis's title and the legend.
        constexpr int roomLeft = 64, roomRight = 8, roomAbove = 42, roomBelow = 44;

        // The font draws capitals, digits and a few signs: anything else is left blank.
        juce::String drawable (const juce::String& text)
        {
            const auto& font = PixelFont::label();
            juce::String shown;

            for (auto character : text.toUpperCase())
                shown += font.canDraw (character) ? character : (juce::juce_wchar) ' ';

            return shown;
        }

        int textWidth (const juce::String& text, const PixelFont::Font& font = PixelFont::label(), int scale = textScale)
        {
            return font.widthOf (drawable (text)) * scale;
        }

        void drawText (juce::Graphics& g, int left, int top, const juce::String& text, juce::Colour colour,
                       const PixelFont::Font& font = PixelFont::label(), int scale = textScale)
        {
            g.setColour (colour);
            font.forEachInkedCell (0, 0, drawable (text), [&] (int x, int y, bool) {
                g.fillRect (left + x * scale, top + y * scale, scale, scale);
            });
        }

        void drawTextRightAligned (juce::Graphics& g, int right, int top, const juce::String& text, juce::Colour colour)
        {
            drawText (g, right - textWidth (text), top, text, colour);
        }

        void drawTextCentred (juce::Graphics& g, int centre, int top, const juce::String& text, juce::Colour colour)
        {
            drawText (g, centre - textWidth (text) / 2, top, text, colour);
        }

        juce::String signedNumber (double value)
        {
            const auto rounded = juce::roundToInt (value);
            return (rounded > 0 ? "+" : "") + juce::String (rounded);
        }

        juce::String frequencyText (double frequency)
        {
            return frequency >= 1000.0 ? juce::String (juce::roundToInt (frequency / 1000.0)) + "K"
                                       : juce::String (juce::roundToInt (frequency));
        }

        // A decibel axis over the values shown, in whole steps, with a little room above
        // and below; silence and values far below the loudest are left off its foot.
        std::pair<double, double> decibelRange (const std::vector<double>& values, double step, double shortest,
                                                double longest)
        {
            double lowest = 0.0, highest = 0.0;
            bool any = false;

            for (auto value : values)
                if (value > silenceDb)
                {
                    lowest = any ? juce::jmin (lowest, value) : value;
                    highest = any ? juce::jmax (highest, value) : value;
                    any = true;
                }

            const auto top = std::ceil ((highest + 1.0) / step) * step;
            auto bottom = std::floor ((lowest - 1.0) / step) * step;
            bottom = juce::jlimit (top - longest, top - shortest, bottom);
            return { bottom, top };
        }

        double gridStep (double span, double step)
        {
            while (span / step > 12.0)
                step *= 2.0;

            return step;
        }

        std::vector<double> frequencyTicks (double highest)
        {
            std::vector<double> ticks;

            for (double decade = 10.0; decade <= highest; decade *= 10.0)
                for (auto multiple : { 1.0, 2.0, 5.0 })
                    if (const auto tick = decade * multiple; tick >= ResponseMeasurement::lowestFrequency && tick <= highest)
                        ticks.push_back (tick);

            return ticks;
        }

        juce::Rectangle<int> wellIn (juce::Rectangle<int> space)
        {
            return space.withTrimmedLeft (roomLeft).withTrimmedRight (roomRight).withTrimmedTop (roomAbove).withTrimmedBottom (roomBelow);
        }

        struct Labels
        {
            juce::String title, xTitle, yTitle;
        };

        // Which line is which channel, beside the titles of the charts that show both.
        constexpr const char* channelNote = "L THICK  R THIN";

        struct LegendEntry
        {
            juce::String text;
            juce::Colour colour;
        };

        // The well, its frame, the grid and every label; the curves come after.
        void drawChartFrame (juce::Graphics& g, const Chart& chart, const Labels& labels, juce::ColourGradient frame,
                             const std::vector<double>& xTicks, const std::vector<LegendEntry>& legend)
        {
            const auto& well = chart.well;
            g.setColour (ArtworkPalette::well);
            g.fillRect (well);

            const auto yStep = gridStep (chart.top - chart.bottom, 6.0);

            // Grid lines at whole steps, whatever the ends of the axis.
            for (auto y = std::ceil (chart.bottom / yStep) * yStep; y <= chart.top + 1.0e-9; y += yStep)
            {
                const auto row = juce::roundToInt (chart.pointAt (chart.left, y).y);

                if (y > chart.bottom && y < chart.top)
                {
                    g.setColour (ArtworkPalette::dimInk);
                    g.fillRect (well.getX(), row, well.getWidth(), 1);
                }

                drawTextRightAligned (g, well.getX() - 10, row - 5, signedNumber (y), ArtworkPalette::ink);
            }

            for (auto x : xTicks)
            {
                const auto column = juce::roundToInt (chart.pointAt (x, chart.bottom).x);

                if (column > well.getX() + 2 && column < well.getRight() - 2)
                {
                    g.setColour (ArtworkPalette::dimInk);
                    g.fillRect (column, well.getY(), 1, well.getHeight());
                }

                drawTextCentred (g, column, well.getBottom() + 8, chart.logarithmic ? frequencyText (x) : signedNumber (x),
                                 ArtworkPalette::ink);
            }

            g.setGradientFill (frame);
            g.drawRect (well.expanded (2), 2);

            drawText (g, well.getX(), well.getY() - 40, labels.title, ArtworkPalette::ink);
            drawText (g, well.getX(), well.getY() - 20, labels.yTitle, ArtworkPalette::ink);
            drawText (g, well.getX(), well.getBottom() + 26, labels.xTitle, ArtworkPalette::ink);

            auto right = well.getRight();

            for (auto entry = legend.rbegin(); entry != legend.rend(); ++entry)
            {
                drawTextRightAligned (g, right, well.getBottom() + 26, entry->text, entry->colour);
                right -= textWidth (entry->text) + 24;
            }
        }

        juce::ColourGradient frameAcross (const juce::Rectangle<int>& well, juce::Colour leftColour, juce::Colour rightColour)
        {
            return { leftColour, (float) well.getX(), 0.0f, rightColour, (float) well.getRight(), 0.0f, false };
        }

        struct Curve
        {
            std::vector<std::pair<double, double>> points;
            juce::Colour colour;
            float thickness;
        };

        void drawCurve (juce::Graphics& g, const Chart& chart, const Curve& curve)
        {
            juce::Path path;
            bool started = false;

            for (const auto& [x, y] : curve.points)
            {
                // Silence goes just below the well, so the line drops out of sight.
                const auto point = chart.pointAt (x, juce::jmax (y, chart.bottom - (chart.top - chart.bottom)));

                if (started)
                    path.lineTo (point);
                else
                    path.startNewSubPath (point);

                started = true;
            }

            juce::Graphics::ScopedSaveState clipped (g);
            g.reduceClipRegion (chart.well);
            g.setColour (curve.colour);
            g.strokePath (path, juce::PathStrokeType (curve.thickness, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }

        template <typename Point, typename Value>
        std::vector<std::pair<double, double>> pointsOf (const std::vector<Point>& points, Value value)
        {
            std::vector<std::pair<double, double>> xy;

            for (const auto& point : points)
                xy.push_back (value (point));

            return xy;
        }

        // A spectrum has thousands of bands where the axis has a few pixels: each column of
        // the well shows the loudest band within it.
        std::vector<std::pair<double, double>> peaksPerColumn (const Chart& chart, const std::vector<Spectrum::Point>& spectrum)
        {
            std::vector<std::pair<double, double>> peaks;
            int lastColumn = std::numeric_limits<int>::min();

            for (const auto& point : spectrum)
            {
                if (point.frequency < chart.left || point.frequency > chart.right)
                    continue;

                const auto column = (int) std::floor (chart.pointAt (point.frequency, 0.0).x);

                if (column != lastColumn || peaks.empty())
                    peaks.push_back ({ point.frequency, point.levelDb });
                else
                    peaks.back().second = juce::jmax (peaks.back().second, point.levelDb);

                lastColumn = column;
            }

            return peaks;
        }

        void drawHeader (juce::Graphics& g, const Content& content)
        {
            const auto right = width - margin;
            g.setColour (ArtworkPalette::topRule);
            g.fillRect (margin, 12, right - margin, 2);
            drawText (g, margin, 20, "KRELLFORM", ArtworkPalette::ink, PixelFont::title(), titleScale);
            g.setColour (ArtworkPalette::bottomRule);
            g.fillRect (margin, 54, right - margin, 2);
            drawTextRightAligned (g, right, 29, content.heading, ArtworkPalette::ink);

            // The settings in as few lines as fit.
            juce::String line;
            int top = 66;

            for (const auto& setting : content.settings)
            {
                const auto longer = line.isEmpty() ? setting : line + "   " + setting;

                if (textWidth (longer) > right - margin && line.isNotEmpty())
                {
                    drawText (g, margin, top, line, ArtworkPalette::ink);
                    top += lineHeight;
                    line = setting;
                }
                else
                {
                    line = longer;
                }
            }

            drawText (g, margin, top, line, ArtworkPalette::ink);
        }

        std::vector<double> transferValues (const Content& content)
        {
            std::vector<double> values;

            for (const auto& point : content.transfer)
                for (size_t channel = 0; channel < 2; ++channel)
                {
                    values.push_back (point.positiveDb[channel]);
                    values.push_back (point.negativeDb[channel]);
                }

            return values;
        }

        std::vector<double> responseValues (const Content& content)
        {
            std::vector<double> values;

            for (const auto& point : content.response)
                for (auto gain : point.gainDb)
                    values.push_back (gain);

            return values;
        }

        std::vector<double> spectrumValues (const Content& content)
        {
            std::vector<double> values;

            for (const auto* spectrum : { &content.inputSpectrum, &content.outputSpectrum })
                for (const auto& point : *spectrum)
                    values.push_back (point.levelDb);

            return values;
        }

        void drawTransfer (juce::Graphics& g, const Chart& chart, const Content& content)
        {
            drawChartFrame (g, chart, { "TRANSFER AT 1 KHZ", "INPUT (DBFS)", "OUTPUT PEAKS (DBFS)" },
                            frameAcross (chart.well, ArtworkPalette::soft, ArtworkPalette::hard),
                            { -60, -54, -48, -42, -36, -30, -24, -18, -12, -6, 0, 6 },
                            { { "+ PEAK", positiveCurve().left }, { "- PEAK", negativeCurve().left } });
            drawTextRightAligned (g, chart.well.getRight(), chart.well.getY() - 40, channelNote, ArtworkPalette::ink);

            for (size_t channel = 0; channel < 2; ++channel)
            {
                const auto thickness = channel == 0 ? 5.0f : 1.5f;
                drawCurve (g, chart, { pointsOf (content.transfer, [&] (const auto& p) { return std::pair (p.inputDb, p.negativeDb[channel]); }), channel == 0 ? negativeCurve().left : negativeCurve().right, thickness });
                drawCurve (g, chart, { pointsOf (content.transfer, [&] (const auto& p) { return std::pair (p.inputDb, p.positiveDb[channel]); }), channel == 0 ? positiveCurve().left : positiveCurve().right, thickness });
            }
        }

        void drawResponse (juce::Graphics& g, const Chart& chart, const Content& content)
        {
            drawChartFrame (g, chart, { "RESPONSE AT -40 DBFS", "FREQUENCY (HZ)", "GAIN (DB)" },
                            frameAcross (chart.well, ArtworkPalette::ink, ArtworkPalette::ink), frequencyTicks (chart.right), {});
            drawTextRightAligned (g, chart.well.getRight(), chart.well.getY() - 40, channelNote, ArtworkPalette::ink);

            for (size_t channel = 0; channel < 2; ++channel)
                drawCurve (g, chart, { pointsOf (content.response, [&] (const auto& p) { return std::pair (p.frequency, p.gainDb[channel]); }), channel == 0 ? responseCurve().left : responseCurve().right, channel == 0 ? 5.0f : 1.5f });
        }

        std::vector<double> aliasingValues (const Content& content)
        {
            std::vector<double> values;

            if (content.aliasing)
                for (const auto& band : content.aliasing->bands)
                    values.push_back (band.levelDb);

            return values;
        }

        // Each harmonic as a stem from the foot of the well, the rest as the loudest alias
        // band in each column, and the worst alias in the title.
        void drawAliasing (juce::Graphics& g, const Chart& chart, const ResponseMeasurement::Aliasing& aliasing)
        {
            const auto title = "5 KHZ AT -6 DBFS: WORST ALIAS " + juce::String (juce::roundToInt (aliasing.worstAliasDb)) + " DB";
            drawChartFrame (g, chart, { title, "FREQUENCY (HZ)", "LEVEL (DBFS)" },
                            frameAcross (chart.well, ArtworkPalette::ink, ArtworkPalette::ink), frequencyTicks (chart.right),
                            { { "HARMONICS", harmonicColour() }, { "ALIASES", aliasColour() } });

            std::vector<Spectrum::Point> aliases;

            for (const auto& band : aliasing.bands)
                if (!band.harmonic)
                    aliases.push_back ({ band.frequency, band.levelDb });

            drawCurve (g, chart, { peaksPerColumn (chart, aliases), aliasColour(), 2.0f });

            for (const auto& band : aliasing.bands)
                if (band.harmonic && band.frequency >= chart.left)
                    drawCurve (g, chart, { { { band.frequency, chart.bottom }, { band.frequency, band.levelDb } }, harmonicColour(), 4.0f });
        }

        void drawSpectra (juce::Graphics& g, const Chart& chart, const Content& content)
        {
            drawChartFrame (g, chart, { "SPECTRA OF THE RENDER", "FREQUENCY (HZ)", "LEVEL (DBFS)" },
                            frameAcross (chart.well, ArtworkPalette::ink, ArtworkPalette::ink), frequencyTicks (chart.right),
                            { { "INPUT", inputSpectrumColour() }, { "OUTPUT", outputSpectrumColour() } });

            drawCurve (g, chart, { peaksPerColumn (chart, content.inputSpectrum), inputSpectrumColour(), 2.0f });
            drawCurve (g, chart, { peaksPerColumn (chart, content.outputSpectrum), outputSpectrumColour(), 2.0f });
        }
    }

    juce::Point<float> Chart::pointAt (double x, double y) const
    {
        const auto across = logarithmic ? std::log (x / left) / std::log (right / left) : (x - left) / (right - left);
        const auto up = (y - bottom) / (top - bottom);
        return { (float) (well.getX() + across * well.getWidth()), (float) (well.getBottom() - up * well.getHeight()) };
    }

    const CurveColours& positiveCurve()
    {
        static const CurveColours colours { ArtworkPalette::topRule.brighter (0.3f), ArtworkPalette::topRule.brighter (1.5f) };
        return colours;
    }

    const CurveColours& negativeCurve()
    {
        static const CurveColours colours { ArtworkPalette::bottomRule.brighter (0.6f), ArtworkPalette::bottomRule.brighter (2.0f) };
        return colours;
    }

    const CurveColours& responseCurve()
    {
        return positiveCurve();
    }

    juce::Colour inputSpectrumColour()
    {
        return ArtworkPalette::soft.brighter (0.6f);
    }

    juce::Colour outputSpectrumColour()
    {
        return positiveCurve().left;
    }

    juce::Colour harmonicColour()
    {
        return positiveCurve().left;
    }

    juce::Colour aliasColour()
    {
        return negativeCurve().left;
    }

    Picture draw (const Content& content)
    {
        const auto nyquist = content.sampleRate / 2.0;
        const auto withSpectra = !content.inputSpectrum.empty() || !content.outputSpectrum.empty();
        const auto withAliasing = content.aliasing.has_value();
        const juce::Rectangle<int> charts { margin, 110, width - 2 * margin, height - 110 - margin / 2 };
        auto top = withSpectra || withAliasing ? charts.withHeight (charts.getHeight() * 5 / 9) : charts;
        auto bottom = charts.withTrimmedTop (top.getHeight() + 12);
        const auto left = top.removeFromLeft (top.getWidth() / 2);
        const auto aliasingSpace = withSpectra ? bottom.removeFromLeft (bottom.getWidth() / 2) : bottom;

        const auto transferRange = decibelRange (transferValues (content), 6.0, 66.0, 132.0);
        const auto responseRange = decibelRange (responseValues (content), 6.0, 48.0, 96.0);
        const auto spectrumRange = decibelRange (spectrumValues (content), 20.0, 80.0, 160.0);
        const auto aliasingRange = decibelRange (aliasingValues (content), 20.0, 80.0, 160.0);

        Picture picture { juce::Image (juce::Image::RGB, width, height, true),
                          { wellIn (left), ResponseMeasurement::lowestToneDb, ResponseMeasurement::highestToneDb, false,
                            transferRange.first, transferRange.second },
                          { wellIn (top), ResponseMeasurement::lowestFrequency, nyquist, true, responseRange.first,
                            responseRange.second },
                          std::nullopt };

        if (withSpectra)
            picture.spectra = Chart { wellIn (bottom), ResponseMeasurement::lowestFrequency, nyquist, true,
                                      spectrumRange.first, spectrumRange.second };

        if (withAliasing)
            picture.aliases = Chart { wellIn (aliasingSpace), ResponseMeasurement::lowestFrequency, nyquist, true,
                                      aliasingRange.first, aliasingRange.second };

        juce::Graphics g (picture.image);
        g.fillAll (ArtworkPalette::panel);
        drawHeader (g, content);
        drawTransfer (g, picture.transfer, content);
        drawResponse (g, picture.response, content);

        if (picture.spectra)
            drawSpectra (g, *picture.spectra, content);

        if (picture.aliases)
            drawAliasing (g, *picture.aliases, *content.aliasing);

        return picture;
    }
}
