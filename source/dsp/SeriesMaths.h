#pragma once

#include <cmath>

// The few transcendental functions the high-quality designs need, from plain arithmetic:
// every platform's maths library rounds them a little differently, and each of their
// values ends up in a filter tap or a clip threshold, so the output's bits would differ.
namespace SeriesMaths
{
    constexpr double pi = 3.141592653589793238462643383279502884;

    // sin and cos by their Taylor series, for |x| <= pi / 2, where 14 terms are exact to
    // the last bit of a double.
    inline double sinNear (double x) noexcept
    {
        double term = x, sum = x;

        for (int k = 1; k < 14; ++k)
        {
            term *= -x * x / ((2.0 * k) * (2.0 * k + 1.0));
            sum += term;
        }

        return sum;
    }

    inline double cosNear (double x) noexcept
    {
        double term = 1.0, sum = 1.0;

        for (int k = 1; k < 14; ++k)
        {
            term *= -x * x / ((2.0 * k - 1.0) * (2.0 * k));
            sum += term;
        }

        return sum;
    }

    // sin (pi x) for any x: reduced to |x| <= 1/2 by its period and its symmetry about 1/2.
    inline double sinOfPiTimes (double x) noexcept
    {
        auto r = x - 2.0 * std::floor (x * 0.5 + 0.5);

        if (r > 0.5)
            r = 1.0 - r;
        else if (r < -0.5)
            r = -1.0 - r;

        return sinNear (pi * r);
    }

    // tan for 0 <= x <= 1, the range of the symmetry window's edges.
    inline double tanUpToOne (double x) noexcept
    {
        return sinNear (x) / cosNear (x);
    }

    // The modified Bessel function of the first kind, order 0, by its power series.
    inline double besselI0 (double x) noexcept
    {
        const auto quarterSquare = x * x * 0.25;
        double term = 1.0, sum = 1.0;

        for (int k = 1; term > sum * 1.0e-17; ++k)
        {
            term *= quarterSquare / ((double) k * (double) k);
            sum += term;
        }

        return sum;
    }
}
