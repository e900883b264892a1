#pragma once

#include "ParameterTable.h"
#include "StateBlockLayout.h"

#include <cstdio>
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

    // How the block spells a row's default: the float's exact value with 20 decimals, the
    // integer as it is.
    inline std::string defaultTextOf (const ParameterInfo& info)
    {
        char text[400];

        if (info.parameterClass == ParameterClass::floatingPoint)
            std::snprintf (text, sizeof (text), "%.20f", (double) info.defaultValue);
        else
            std::snprintf (text, sizeof (text), "%d", (int) info.defaultValue);

        return text;
    }

    // The attributes of every row added after the first state version, at their defaults.
    inline std::string laterRowsAtDefault()
    {
        std::string attributes;

        for (const auto& info : parameterTable)
            if (info.stateVersion != StateVersion::first)
                attributes += std::string (" ") + info.id + "=\"" + defaultTextOf (info) + "\"";

        return attributes;
    }

    // The document a new instance saves, every parameter at its default: the first
    // version's nine as existing projects hold them, then anything added since.
    inline const std::string defaultText =
        "<root><version>1.3</version><settings mix=\"50.00000000000000000000\" gainin=\"0.00000000000000000000\" "
        "gainout=\"0.00000000000000000000\" drive=\"0.00000000000000000000\" drive2=\"0.00000000000000000000\" "
        "tone=\"20\" tonepost=\"20000\" symmetry=\"50.00000000000000000000\" filtermode=\"0\""
        + laterRowsAtDefault() + "/></root>";
}
