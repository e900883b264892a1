/*
 * Feeds a reader that seeks and reads a stream of huge stated length while storing just the
 * header. Reads and seeks share one position.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// A file of any length without the disk space: its header, then zeros up to its length.
class HeaderThenZeros : public juce::InputStream
{
public:
    HeaderThenZeros (std::vector<std::uint8_t> fileHeader, juce::int64 fileLength)
        : header (std::move (fileHeader)), length (fileLength)
    {
    }

    juce::int64 getTotalLength() override
    {
        return length;
    }

    bool isExhausted() override
    {
        return position >= length;
    }

    juce::int64 getPosition() override
    {
        return position;
    }

    bool setPosition (juce::int64 newPosition) override
    {
        // Kept within 0 to length, so the bytes left, as read computes them, never go negative.
        position = juce::jlimit<juce::int64> (0, length, newPosition);
        return true;
    }

    int read (void* destination, int maxBytes) override
    {
        // Compared in 64 bits, as the rest can exceed an int: with 10 bytes left a request for 16
        // gives 10, the next one 0.
        const auto count = static_cast<int> (std::min<juce::int64> (maxBytes, length - position));

        for (int i = 0; i < count; ++i, ++position)
            static_cast<std::uint8_t*> (destination)[i] = position < (juce::int64) header.size() ? header[(size_t) position] : 0;

        return count;
    }

private:
    std::vector<std::uint8_t> header;
    juce::int64 length;
    juce::int64 position = 0;
};
