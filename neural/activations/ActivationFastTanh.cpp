#include "neural/activations/ActivationFastTanh.h"

#include "neural/activations/PacketLoop.h"

namespace neural::activations
{
namespace
{
// The models were trained against this exact rounding: every product is rounded
// before it is added. The empty asm hides each product from the compiler, which
// would otherwise fuse it with the following add where FMA is enabled.
inline __m128 rounded (__m128 product)
{
#if defined(__GNUC__)
    asm(""
        : "+x"(product));
#endif
    return product;
}

inline __m128 fastTanhPacket (__m128 x)
{
    const __m128 signMask = _mm_set1_ps (-0.0f);
    const __m128 a = _mm_andnot_ps (signMask, x);
    const __m128 q = rounded (_mm_mul_ps (x, x));

    const __m128 c1 = _mm_set1_ps (0.82122666f);
    const __m128 c2 = _mm_set1_ps (0.89322984f);
    const __m128 c3 = _mm_set1_ps (2.4555075f);
    const __m128 c4 = _mm_set1_ps (0.8146427f);
    const __m128 c5 = _mm_set1_ps (2.4450665f);

    const __m128 inner = _mm_add_ps (rounded (_mm_mul_ps (a, c1)), c2);
    const __m128 linear = _mm_add_ps (rounded (_mm_mul_ps (a, c3)), c3);
    const __m128 numerator = _mm_mul_ps (_mm_add_ps (rounded (_mm_mul_ps (inner, q)), linear), x);

    const __m128 scaled = rounded (_mm_mul_ps (rounded (_mm_mul_ps (x, c4)), a));
    const __m128 absolute = _mm_andnot_ps (signMask, _mm_add_ps (scaled, x));
    const __m128 denominator = _mm_add_ps (rounded (_mm_mul_ps (absolute, _mm_add_ps (q, c5))), c5);

    return _mm_div_ps (numerator, denominator);
}
} // namespace

void ActivationFastTanh::applyInPlace (float* values, int32_t count)
{
    applyPacketwise (values, count, fastTanhPacket);
}

} // namespace neural::activations
