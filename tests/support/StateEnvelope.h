#pragma once

#include "StateBlockLayout.h"

#include <string>

// Saved-state blocks written out by hand. Plain C++, for the binary probes too.
namespace StateEnvelope
{
    using StateBlockLayout::around;
    using StateBlockLayout::header;
    using StateBlockLayout::magic;

    // The usual document, whose "settings" carries exactly these attributes.
    inline std::string withSettings (const std::string& attributes)
    {
        return around ("<root><version>1.3</version><settings " + attributes + "/></root>");
    }

    // The document a new instance saves, every parameter at its default.
    inline const std::string defaultText =
        "<root><version>1.3</version><settings mix=\"50.00000000000000000000\" gainin=\"0.00000000000000000000\" "
        "gainout=\"0.00000000000000000000\" drive=\"0.00000000000000000000\" drive2=\"0.00000000000000000000\" "
        "tone=\"20\" tonepost=\"20000\" symmetry=\"50.00000000000000000000\" filtermode=\"0\"/></root>";
}
