#pragma once

#include <array>
#include <vector>

// The hard clip, the arctangent in its symmetry window and the asymmetric scaler as one
// memoryless curve, run with first-order antiderivative anti-aliasing: each output is the
// curve's mean between the last input and this one, (F(x[n]) - F(x[n-1])) / (x[n] - x[n-1]),
// which follows the curve where the input moves slowly and smooths the corners the
// clips cut, where nearly all the aliasing comes from. The mean of two neighbours also
// delays by half a sample and droops towards the top of the band, which the oversampled
// chain makes up for ahead of it.
//
// The stages fold into one curve because the arctangent rises monotonically: clipping
// its input at +-1 and its output at the window's edges is one clip of the input, at
// the nearer of the two. The arctangent is this plug-in's own polynomial, exact to 8e-5
// over the window's widest reach, whose antiderivative is a polynomial too.
class AntiderivativeShaper
{
public:
    struct Curve
    {
        float hardClipGain; // applied when above 1, as in the legacy chain
        float softClipGain; // likewise, for the arctangent and its window
        float symmetry;
    };

    // Allocates; not for the audio thread.
    void prepare (int maxBlockSize);
    void setCurve (const Curve& curve) noexcept;
    void reset() noexcept;

    void process (float* samples, int numSamples) noexcept;

    // The curve alone, sample by sample, without the averaging: what the averaging buys
    // is measured against it.
    void processWithoutAveraging (float* samples, int numSamples) noexcept;

    // What the curve is made of, in terms of t, the input times scale.
    struct Shape
    {
        double scale = 1.0;
        double lowEdge = 0.0, highEdge = 0.0; // where the flat parts begin
        double lowValue = 0.0, highValue = 0.0;
        double negativeScale = 0.5, positiveScale = 0.5;
        bool arctangent = false;
    };

    using Kernel = bool (const Shape& shape, float* t, float* samples, int numSamples) noexcept;

private:
    Shape shape;
    // The last input's t, then this block's.
    std::vector<float> t;
    float lastInput = 0.0f;
    // The long way for every vector, and the one with the shortcut for vectors on a flat
    // part, taken while the last block's vectors mostly were.
    std::array<Kernel*, 2> kernels {};
    bool shortcut = true;
    bool avx2 = false;
};
