#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The plug-in's saved-state block as it lies in memory: the magic "VC2!" and the text's
// length in bytes, both little-endian 32-bit fields, the single-line UTF-8 text, one zero
// byte. The processor writes it, the render tool, the standalone application and the tests
// read and write it; plain C++, so that the binary probes build it too.
namespace StateBlockLayout
{
    inline constexpr std::uint32_t magic = 0x21324356; // "VC2!" read as little-endian
    inline constexpr std::size_t lengthOffset = 4;
    inline constexpr std::size_t headerSize = 8;

    // The header fields as given, so that a caller can also write a wrong magic or length.
    inline std::string header (std::uint32_t magicField, std::uint32_t lengthField)
    {
        std::string bytes;

        for (auto field : { magicField, lengthField })
            for (int shift = 0; shift < 32; shift += 8)
                bytes += static_cast<char> ((field >> shift) & 0xff);

        return bytes;
    }

    inline std::string around (const std::string& text)
    {
        return header (magic, static_cast<std::uint32_t> (text.size())) + text + '\0';
    }
}
