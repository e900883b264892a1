#pragma once

#include "ArtworkSlots.h"
#include "ParameterTable.h"

#include <iterator>

// Which parameter each of the editor's controls shows. A parameter that none names has
// no control of its own; hosts still show it.
namespace EditorControls
{
    // The parameter of each bar slot of the artwork, in the slots' order.
    inline constexpr int barParameters[] {
        ParameterIndex::mix,
        ParameterIndex::gainIn,
        ParameterIndex::gainOut,
        ParameterIndex::drive,
        ParameterIndex::drive2,
        ParameterIndex::tone,
        ParameterIndex::tonePost,
        ParameterIndex::symmetry,
    };

    // The mode cells, one per filter mode, top to bottom.
    inline constexpr int modeCellsParameter = ParameterIndex::filterMode;

    static_assert (std::size (barParameters) == ArtworkSlots::numBars, "every bar slot shows one parameter");
    static_assert (ArtworkSlots::numModeCells == numFilterModes);
}
