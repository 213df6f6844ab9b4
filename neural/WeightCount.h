#pragma once

#include <cstddef>
#include <cstdint>

namespace neural
{

// The number of weights a network configuration reads, summed without
// overflow: any count beyond what a list can hold saturates, so absurd sizes
// compare as "more than provided" instead of wrapping to a small number.
class WeightCount
{
public:
    // Adds factor1 x factor2 x factor3; negative factors count as 0 (callers
    // refuse negative sizes before counting).
    void add (int64_t factor1, int64_t factor2 = 1, int64_t factor3 = 1) noexcept;

    uint64_t get() const noexcept { return total; }
    bool exceeds (size_t available) const noexcept { return total > available; }
    bool equals (size_t available) const noexcept { return total == available; }

private:
    uint64_t total = 0;
};

} // namespace neural
