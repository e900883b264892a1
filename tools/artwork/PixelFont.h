#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

// The artwork's lettering and icons: bitmaps given as rows of text, '#' for ink, '+' for
// dim ink, anything else untouched. Drawing is left to the caller, who gets every inked
// cell, so the same glyphs serve the artwork's pixels and larger pictures alike.
namespace PixelFont
{
    using Bitmap = std::vector<const char*>;

    int widthOf (const Bitmap& bitmap);

    template <typename Plot>
    void forEachInkedCell (const Bitmap& bitmap, int left, int top, Plot&& plot)
    {
        for (int row = 0; row < (int) bitmap.size(); ++row)
            for (int column = 0; bitmap[(size_t) row][column] != 0; ++column)
            {
                const auto cell = bitmap[(size_t) row][column];

                if (cell == '#' || cell == '+')
                    plot (left + column, top + row, cell == '+');
            }
    }

    struct Font
    {
        const std::map<char, Bitmap>& glyphs;
        int spacing;

        int height() const;
        bool canDraw (juce::juce_wchar character) const;
        // For text of drawable characters only.
        int widthOf (const juce::String& text) const;

        template <typename Plot>
        void forEachInkedCell (int left, int top, const juce::String& text, Plot&& plot) const
        {
            for (auto character : text)
            {
                const auto& glyph = glyphs.at ((char) character);
                PixelFont::forEachInkedCell (glyph, left, top, plot);
                left += PixelFont::widthOf (glyph) + spacing;
            }
        }
    };

    // Capitals nine pixels high with two-pixel strokes, for the title: only its letters.
    const Font& title();
    // Capitals, digits and signs five pixels high, with two pixels between letters.
    const Font& label();
    // The same with one pixel between letters.
    const Font& tight();
}
