#pragma once

// How the wet path runs. Legacy is the sound every saved project was made with, bit for
// bit; High runs the drives oversampled and anti-aliased, at the cost of some latency.
enum class Quality
{
    legacy,
    high
};
