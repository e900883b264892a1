#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's background at its native size, 115 x 164: every label, frame, well and
// icon, with transparent holes where the editor paints the filter-mode cells.
juce::Image drawKrellformArtwork();
