#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace neural::activations
{

// Applies a four-wide function (baseline SSE2) to count floats in place. The
// tail goes through the same function in a padded packet, so an element's
// result never depends on where it sits in the run (a block split cannot
// change the output).
template <typename PacketFunction>
inline void applyPacketwise (float* values, int32_t count, PacketFunction&& function)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_ps (values + i, function (_mm_loadu_ps (values + i)));
    if (i < count)
    {
        alignas (16) float tail[4] = {};
        const int32_t remaining = count - i;
        std::copy (values + i, values + count, tail);
        _mm_store_ps (tail, function (_mm_load_ps (tail)));
        std::copy (tail, tail + remaining, values + i);
    }
}

} // namespace neural::activations
