#pragma once

#include "Quality.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The quality as a section of the editor's context menu: a heading, then one ticked item
// per quality; picking one calls choose with it. The editor knows the processor only as
// an AudioProcessor, so the caller passes the current quality and the way to change it.
namespace QualityMenu
{
    void addSection (juce::PopupMenu& menu, Quality current, std::function<void (Quality)> choose);
}
