#include "ToneFilters.h"

#include <cmath>

namespace ToneFilters
{
namespace
{
    using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;
    using SecondOrderSection = std::array<float, 6>;

    SecondOrderSection asSecondOrder (const std::array<float, 4>& firstOrder) noexcept
    {
        const auto [b0, b1, a0, a1] = firstOrder;
        return { b0, b1, 0.0f, a0, a1, 0.0f };
    }

    // The Q of the single section of a second-order Butterworth cascade, computed as the
    // framework's designer does, so that both give the same floats.
    float secondOrderButterworthQ() noexcept
    {
        constexpr double order = 2.0;
        return static_cast<float> (1.0 / (2.0 * std::cos (juce::MathConstants<double>::pi / (order * 2.0))));
    }
}

double legacyQ() noexcept
{
    return std::sqrt (std::pow (2.0, 6.0)) / (std::pow (2.0, 6.0) - 1.0);
}

double limitFrequency (double frequency, double sampleRate) noexcept
{
    return juce::jmin (frequency, sampleRate * maximumFrequencyRatio);
}

juce::IIRCoefficients legacyHighPass (double sampleRate, int tone) noexcept
{
    return juce::IIRCoefficients::makeHighPass (sampleRate, limitFrequency (tone, sampleRate), legacyQ());
}

juce::IIRCoefficients legacyLowPass (double sampleRate, int tonePost) noexcept
{
    return juce::IIRCoefficients::makeLowPass (sampleRate, limitFrequency (tonePost, sampleRate), legacyQ());
}

void designButterworthHighPass (juce::dsp::IIR::Coefficients<float>& coefficients, float frequency,
                                double sampleRate, int order) noexcept
{
    const auto limited = static_cast<float> (limitFrequency (frequency, sampleRate));

    coefficients = order == 1 ? asSecondOrder (ArrayCoefficients::makeFirstOrderHighPass (sampleRate, limited))
                              : ArrayCoefficients::makeHighPass (sampleRate, limited, secondOrderButterworthQ());
}

void designButterworthLowPass (juce::dsp::IIR::Coefficients<float>& coefficients, float frequency,
                               double sampleRate, int order) noexcept
{
    const auto limited = static_cast<float> (limitFrequency (frequency, sampleRate));

    coefficients = order == 1 ? asSecondOrder (ArrayCoefficients::makeFirstOrderLowPass (sampleRate, limited))
                              : ArrayCoefficients::makeLowPass (sampleRate, limited, secondOrderButterworthQ());
}

void makePassThrough (juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
{
    coefficients = SecondOrderSection { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
}
}
