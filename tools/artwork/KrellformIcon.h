#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The application's icon: one wave through the editor's two clippers, flattened on top
// as the hard clipper does and rounded below as the soft one does, its colour passing
// from the hard clipper's red to the soft one's blue as the editor's frames do, on the
// editor's well.
juce::Image drawKrellformIcon (int size);

// The sizes desktops and Windows ask for: the hicolor theme's and the .ico's.
inline constexpr std::array<int, 7> krellformIconSizes { 16, 24, 32, 48, 64, 128, 256 };
