#pragma once

#include <cstdint>
#include <string>

// Saved-state blocks written out by hand. Plain C++, for the binary probes too.
namespace StateEnvelope
{
    inline constexpr std::uint32_t magic = 0x21324356; // "VC2!" as it lies in memory

    // The 8 bytes before the text: the magic and the length field, both little-endian.
    inline std::string header (std::uint32_t magicField, std::uint32_t lengthField)
    {
        std::string bytes;

        for (auto field : { magicField, lengthField })
            for (int shift = 0; shift < 32; shift += 8)
                bytes += static_cast<char> ((field >> shift) & 0xff);

        return bytes;
    }

    // The envelope around text: the header with the text's length in bytes, the text, one zero byte.
    inline std::string around (const std::string& text)
    {
        return header (magic, static_cast<std::uint32_t> (text.size())) + text + '\0';
    }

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
