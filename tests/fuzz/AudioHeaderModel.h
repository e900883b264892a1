#pragma once

#include <cstddef>
#include <cstdint>

// What a WAV, RF64 or AIFF(-C) header says about its frames, read as plainly as the
// formats put it, apart from the render tool's reading: the fuzzer holds the two against
// each other. Only meaningful for a file the tool reads.
struct AudioHeaderModel
{
    // The WAV block alignment as it stands, or an AIFF frame of whole-byte samples.
    std::int64_t bytesPerFrame = 0;
    std::int64_t sampleDataOffset = 0;
    // The whole frames both the data chunk and the file hold, and the COMM chunk's count.
    std::int64_t framesPresent = 0;
};

AudioHeaderModel modelOfHeader (const std::uint8_t* file, std::size_t size);
