#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

namespace neural::activations
{

// Applies an eight-wide function to count floats in place. The tail goes through
// the same function in a padded packet, so an element's result never depends on
// where it sits in the run (a block split cannot change the output).
template <typename PacketFunction>
inline void applyPacketwise(float* values, int32_t count, PacketFunction&& function)
{
    int32_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(values + i, function(_mm256_loadu_ps(values + i)));
    if (i < count)
    {
        alignas(32) float tail[8] = {};
        const int32_t remaining = count - i;
        std::copy(values + i, values + count, tail);
        _mm256_store_ps(tail, function(_mm256_load_ps(tail)));
        std::copy(tail, tail + remaining, values + i);
    }
}

} // namespace neural::activations
