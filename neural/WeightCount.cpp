/*
 * Multiplies and sums weight counts with saturation. Negative factors clamp to zero, and any
 * product or total beyond the uint64 range sticks at the maximum.
 */
#include "neural/WeightCount.h"

#include <limits>

namespace neural
{

namespace
{

constexpr uint64_t saturated = std::numeric_limits<uint64_t>::max();

uint64_t multiply (uint64_t a, uint64_t b) noexcept
{
    // Dividing detects the overflow before it can happen. A zero factor skips the test and gives
    // 0.
    if (a != 0 && b > saturated / a)
        return saturated;
    return a * b;
}

uint64_t asCount (int64_t value) noexcept
{
    return value < 0 ? 0 : static_cast<uint64_t> (value);
}

} // namespace

void WeightCount::add (int64_t factor1, int64_t factor2, int64_t factor3) noexcept
{
    const uint64_t product = multiply (multiply (asCount (factor1), asCount (factor2)), asCount (factor3));
    // Once total is saturated, it stays saturated.
    total = product > saturated - total ? saturated : total + product;
}

} // namespace neural
