#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the editor's artwork, shared with every picture drawn in its look.
namespace ArtworkPalette
{
    inline const juce::Colour panel { 0xff2c3638 };
    inline const juce::Colour well { 0xff1e2526 };
    inline const juce::Colour ink { 0xff677d82 };
    inline const juce::Colour dimInk { 0xff435154 };
    inline const juce::Colour topRule { 0xffac2b2b };
    inline const juce::Colour bottomRule { 0xff2b2dac };
    inline const juce::Colour hard { 0xff805353 };
    inline const juce::Colour soft { 0xff535c80 };
}
