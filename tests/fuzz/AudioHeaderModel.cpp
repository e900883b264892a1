/*
 * Works out where an audio file's samples start and how many whole frames it holds, from the raw
 * bytes alone. One walk over the chunks notes where the format, data and ds64 chunks lie, and the
 * format chunk then gives the frame size. The frame count comes last, since it needs that size,
 * the data chunk's claim and the bytes left in the file.
 */
#include "AudioHeaderModel.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Little-endian takes the bytes from the front and big-endian from the back, so 01 02 gives
    // 0x0201 or 0x0102. The count must not exceed 8.
    std::uint64_t numberAt (const std::uint8_t* bytes, int count, bool bigEndian)
    {
        std::uint64_t value = 0;

        for (int i = 0; i < count; ++i)
            value |= std::uint64_t { bytes[bigEndian ? count - 1 - i : i] } << (8 * i);

        return value;
    }

    struct Found
    {
        // Offset just past the chunk's eight-byte header; negative until the chunk is found.
        std::int64_t body = -1;
        std::uint64_t size = 0;
    };

    std::int64_t wholeFrames (std::uint64_t bytesInChunk, std::int64_t start, std::size_t fileSize, std::int64_t frameBytes)
    {
        // Without these checks a zero frame size would divide by zero, and a start past the end
        // would wrap the subtraction below.
        if (frameBytes <= 0 || start > static_cast<std::int64_t> (fileSize))
            return 0;

        const auto bytes = std::min<std::uint64_t> (bytesInChunk, fileSize - static_cast<std::size_t> (start));
        return static_cast<std::int64_t> (bytes / static_cast<std::uint64_t> (frameBytes));
    }

    int aiffSampleBytes (const std::uint8_t* compression, int bits)
    {
        for (const auto& [name, bytes] : { std::pair { "in24", 3 }, { "23ni", 3 }, { "in32", 4 }, { "42ni", 4 }, { "fl32", 4 }, { "FL32", 4 }, { "fl64", 8 }, { "FL64", 8 } })
            if (std::memcmp (compression, name, 4) == 0)
                return bytes;

        // Rounds up to whole bytes, so 12 bits take 2.
        return (bits + 7) / 8;
    }
}

AudioHeaderModel modelOfHeader (const std::uint8_t* file, std::size_t size)
{
    AudioHeaderModel model;

    if (size < 12)
        return model;

    const auto isAiff = std::memcmp (file, "FORM", 4) == 0;
    const auto isRf64 = std::memcmp (file, "RIFF", 4) != 0 && !isAiff;
    Found format, data, ds64;

    // The first chunk of each kind, walking to the end of the file.
    for (std::size_t at = 12; at + 8 <= size && (format.body < 0 || data.body < 0);)
    {
        Found chunk { static_cast<std::int64_t> (at + 8), numberAt (file + at + 4, 4, isAiff) };
        const auto is = [&] (const char* id) { return std::memcmp (file + at, id, 4) == 0; };
        // Chunks are padded to an even length: a size of 5 moves on by 6.
        auto next = chunk.size + (chunk.size & 1);

        if (is (isAiff ? "COMM" : "fmt ") && format.body < 0)
            format = chunk;
        else if (is ("ds64") && isRf64 && ds64.body < 0)
            ds64 = chunk;
        else if (is (isAiff ? "SSND" : "data") && data.body < 0)
        {
            data = chunk;

            if (!isAiff && chunk.size == 0xffffffff)
            {
                // A ds64 chunk counts only if it came before the data chunk and its first 16 bytes
                // are in the file.
                const auto ds64Read = ds64.body >= 0 && ds64.body + 16 <= static_cast<std::int64_t> (size);
                data.size = !isRf64 ? size - at - 8 : ds64Read ? numberAt (file + ds64.body + 8, 8, false)
                                                               : 0;
                // The cap keeps a huge 64-bit size from wrapping when the padding is added.
                next = std::min<std::uint64_t> (data.size, size) + (data.size & 1);
            }
        }

        if (next > size)
            break;

        at += 8 + static_cast<std::size_t> (next);
    }

    const auto isAifc = isAiff && std::memcmp (file + 8, "AIFC", 4) == 0;

    if (format.body < 0 || format.body + (isAifc ? 22 : isAiff ? 18
                                                               : 16)
                               > static_cast<std::int64_t> (size))
        return model;

    const auto* header = file + format.body;

    if (isAiff)
    {
        // Read as signed, so 0xffff is -1; a frame size of zero or less makes wholeFrames return
        // 0.
        const auto channels = static_cast<std::int16_t> (numberAt (header, 2, true));
        const auto bits = static_cast<std::int16_t> (numberAt (header + 6, 2, true));
        model.bytesPerFrame = std::int64_t { channels } * (isAifc ? aiffSampleBytes (header + 18, bits) : (bits + 7) / 8);

        if (data.body < 0 || data.size < 8)
            return model;

        const auto offset = numberAt (file + data.body, 4, true);
        model.sampleDataOffset = data.body + 8 + static_cast<std::int64_t> (offset);
        const auto framesClaimed = static_cast<std::int64_t> (numberAt (header + 2, 4, true));
        // An offset beyond the chunk leaves 0 bytes instead of wrapping. A size of 108 with an
        // offset of 4 leaves 96 bytes, or 24 frames of 4; a COMM count of 20 would then win.
        const auto bytesInChunk = data.size - std::min<std::uint64_t> (data.size, 8 + offset);
        model.framesPresent = std::min (framesClaimed, wholeFrames (bytesInChunk, model.sampleDataOffset, size, model.bytesPerFrame));
        return model;
    }

    model.bytesPerFrame = static_cast<std::int64_t> (numberAt (header + 12, 2, false));

    if (data.body >= 0)
    {
        model.sampleDataOffset = data.body;
        model.framesPresent = wholeFrames (data.size, data.body, size, model.bytesPerFrame);
    }

    return model;
}
