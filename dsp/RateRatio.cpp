#include "dsp/RateRatio.h"

#include <cmath>
#include <cstdint>
#include <numeric>

namespace dsp
{

namespace
{
bool isWholeNumber (double value)
{
    return value == std::floor (value) && value < 1.0e12;
}

// The last continued-fraction convergent of x whose terms both fit.
RateRatio nearestFraction (double x)
{
    // Convergents h/k of x; the two before the first are 0/1 and 1/0.
    std::int64_t previousH = 0, previousK = 1, h = 1, k = 0;
    auto remainder = x;
    RateRatio best { 1, 1 };
    for (int step = 0; step < 64; ++step)
    {
        const auto whole = std::floor (remainder);
        if (whole > (double) RateRatio::maxTerm)
            break;
        const auto nextH = (std::int64_t) whole * h + previousH;
        const auto nextK = (std::int64_t) whole * k + previousK;
        if (nextH > RateRatio::maxTerm || nextK > RateRatio::maxTerm)
            break;
        previousH = h;
        previousK = k;
        h = nextH;
        k = nextK;
        if (h > 0)
            best = { (int) h, (int) k };

        const auto fraction = remainder - whole;
        if (fraction < 1.0e-12)
            break;
        remainder = 1.0 / fraction;
    }
    return best;
}
} // namespace

RateRatio RateRatio::between (double inputRate, double outputRate)
{
    if (! (inputRate > 0.0) || ! (outputRate > 0.0) || ! std::isfinite (inputRate) || ! std::isfinite (outputRate))
        return {};

    if (isWholeNumber (inputRate) && isWholeNumber (outputRate))
    {
        const auto input = (std::int64_t) inputRate;
        const auto output = (std::int64_t) outputRate;
        const auto divisor = std::gcd (input, output);
        if (input / divisor <= maxTerm && output / divisor <= maxTerm)
            return { (int) (input / divisor), (int) (output / divisor) };
    }

    // Input frames over output frames is the ratio of the rates.
    return nearestFraction (inputRate / outputRate);
}

} // namespace dsp
