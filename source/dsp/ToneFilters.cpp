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

        // For low cut-offs the denominator 1 + a1/z + a2/z^2 of a second-order section is
        // tiny at z = 1, about the square of the cut-off in radians, which at low settings
        // and high rates is below what float can hold; rounding then leaves it at zero or
        // below, a pole on or outside the unit circle. Raising a2 to the next float above
        // -1 - a1 gives it the smallest positive value float holds there, as the stable
        // neighbouring settings have; every design that is stable already is left as it is.
        void keepPolesInsideUnitCircle (float a1, float& a2) noexcept
        {
            const auto boundary = -1.0f - a1;

            if (a2 <= boundary)
                a2 = std::nextafter (boundary, 1.0f);
        }

        juce::IIRCoefficients stabilised (juce::IIRCoefficients coefficients) noexcept
        {
            keepPolesInsideUnitCircle (coefficients.coefficients[3], coefficients.coefficients[4]);
            return coefficients;
        }

        SecondOrderSection stabilised (SecondOrderSection section) noexcept
        {
            // Normalised already: a0 is 1.
            keepPolesInsideUnitCircle (section[4], section[5]);
            return section;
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
        return stabilised (juce::IIRCoefficients::makeHighPass (sampleRate, limitFrequency (tone, sampleRate), legacyQ()));
    }

    juce::IIRCoefficients legacyLowPass (double sampleRate, int tonePost) noexcept
    {
        return stabilised (juce::IIRCoefficients::makeLowPass (sampleRate, limitFrequency (tonePost, sampleRate), legacyQ()));
    }

    void designButterworthHighPass (juce::dsp::IIR::Coefficients<float>& coefficients, float frequency,
                                    double sampleRate, int order) noexcept
    {
        const auto limited = static_cast<float> (limitFrequency (frequency, sampleRate));

        coefficients = order == 1 ? asSecondOrder (ArrayCoefficients::makeFirstOrderHighPass (sampleRate, limited))
                                  : stabilised (ArrayCoefficients::makeHighPass (sampleRate, limited, secondOrderButterworthQ()));
    }

    void designButterworthLowPass (juce::dsp::IIR::Coefficients<float>& coefficients, float frequency,
                                   double sampleRate, int order) noexcept
    {
        const auto limited = static_cast<float> (limitFrequency (frequency, sampleRate));

        coefficients = order == 1 ? asSecondOrder (ArrayCoefficients::makeFirstOrderLowPass (sampleRate, limited))
                                  : stabilised (ArrayCoefficients::makeLowPass (sampleRate, limited, secondOrderButterworthQ()));
    }

    void makePassThrough (juce::dsp::IIR::Coefficients<float>& coefficients) noexcept
    {
        coefficients = SecondOrderSection { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    }
}
