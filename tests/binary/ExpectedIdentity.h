#pragma once

#include "ProbeReport.h"

#include <string>

// What hosts have on record for this plug-in. Everything here is a literal on purpose:
// if the build changes any of it, existing projects stop finding or loading the plug-in.
namespace expected
{
    // The VST3 class IDs, as the GUID texts 565354487A766B6B72656C6C666F726D (component)
    // and 565345487A766B6B72656C6C666F726D (controller). Windows stores the first three
    // GUID fields little-endian, the other platforms keep the text's byte order.
   #if defined (_WIN32)
    inline const Bytes componentClassId  { 0x48, 0x54, 0x53, 0x56, 0x76, 0x7a, 0x6b, 0x6b,
                                           0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
    inline const Bytes controllerClassId { 0x48, 0x45, 0x53, 0x56, 0x76, 0x7a, 0x6b, 0x6b,
                                           0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
   #else
    inline const Bytes componentClassId  { 0x56, 0x53, 0x54, 0x48, 0x7a, 0x76, 0x6b, 0x6b,
                                           0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
    inline const Bytes controllerClassId { 0x56, 0x53, 0x45, 0x48, 0x7a, 0x76, 0x6b, 0x6b,
                                           0x72, 0x65, 0x6c, 0x6c, 0x66, 0x6f, 0x72, 0x6d };
   #endif

    // The state block with every parameter at its default apart from the filter mode,
    // the last attribute, given as its one digit ('0' is a fresh instance's state):
    // magic "VC2!", the text length 281, the XML text and its terminating zero.
    inline Bytes stateWithFilterMode (char filterMode)
    {
        const auto xml = std::string ("<root><version>1.3</version><settings mix=\"50.00000000000000000000\" "
                                      "gainin=\"0.00000000000000000000\" gainout=\"0.00000000000000000000\" "
                                      "drive=\"0.00000000000000000000\" drive2=\"0.00000000000000000000\" "
                                      "tone=\"20\" tonepost=\"20000\" symmetry=\"50.00000000000000000000\" "
                                      "filtermode=\"") + filterMode + "\"/></root>";

        const auto block = std::string ("\x56\x43\x32\x21\x19\x01\x00\x00", 8) + xml + '\0';
        return Bytes (block.begin(), block.end());
    }
}
