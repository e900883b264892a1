#pragma once

#include "ProbeReport.h"
#include "StateEnvelope.h"

#include <string>

// What hosts have on record for this plug-in. Everything here is a literal on purpose (the
// default state's text is the one of StateEnvelope.h): if the build changes any of it,
// existing projects stop finding or loading the plug-in.
namespace expected
{
    // The VST3 class IDs, as the GUID texts 565354487A766B6B72656C6C666F726D (component)
    // and 565345487A766B6B72656C6C666F726D (controller). Windows stores the first three
    // GUID fields little-endian, the other platforms keep the text's byte order.
#if defined(_WIN32)
    inline const Bytes componentClassId { 0x48, 0x54, 0x53, 0x56, 0x76, 0x7a, 0x6b, 0x6b,
                                          0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
    inline const Bytes controllerClassId { 0x48, 0x45, 0x53, 0x56, 0x76, 0x7a, 0x6b, 0x6b,
                                           0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
#else
    inline const Bytes componentClassId { 0x56, 0x53, 0x54, 0x48, 0x7a, 0x76, 0x6b, 0x6b,
                                          0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
    inline const Bytes controllerClassId { 0x56, 0x53, 0x45, 0x48, 0x7a, 0x76, 0x6b, 0x6b,
                                           0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
#endif

    // The state block with every parameter at its default apart from the filter mode,
    // given as its one digit ('0' is a fresh instance's state).
    inline Bytes stateWithFilterMode (char filterMode)
    {
        const std::string attribute = "filtermode=\"";
        auto text = StateEnvelope::defaultText;
        text[text.find (attribute) + attribute.size()] = filterMode;

        const auto block = StateEnvelope::around (text);
        return Bytes (block.begin(), block.end());
    }
}
