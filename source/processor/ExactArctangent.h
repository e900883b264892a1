#pragma once

// The saturator's arctangent: for every float x, exactly
// static_cast<float> (std::atan (static_cast<double> (x))), at a fraction of its cost.
// A double-precision evaluation is accurate to far better than a float's rounding step;
// only when it lands too close to the midpoint between two floats to tell which way the
// exact value rounds does a lane fall back to std::atan. The evaluation uses plain IEEE
// double arithmetic in two-lane vectors (SSE2 on x86, NEON on aarch64), so it gives the
// same bits on every target that does not contract multiply-adds.
namespace ExactArctangent
{
    float of (float x) noexcept;

    // Two inputs at once, e.g. the two channels of one stereo frame.
    void ofPair (float& first, float& second) noexcept;

    // In place over a span of samples.
    void ofSpan (float* samples, int numSamples) noexcept;
}
