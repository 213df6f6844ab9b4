#include "neural/activations/ActivationFastTanh.h"

#include "neural/activations/PacketLoop.h"

namespace neural::activations
{
namespace
{
// The models were trained against this exact rounding: every product is rounded
// before it is added. The empty asm hides each product from the compiler, which
// would otherwise fuse it with the following add (-mfma).
inline __m256 rounded(__m256 product)
{
#if defined(__GNUC__)
    asm("" : "+x"(product));
#endif
    return product;
}

inline __m256 fastTanhPacket(__m256 x)
{
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 a = _mm256_andnot_ps(signMask, x);
    const __m256 q = rounded(_mm256_mul_ps(x, x));

    const __m256 c1 = _mm256_set1_ps(0.82122666f);
    const __m256 c2 = _mm256_set1_ps(0.89322984f);
    const __m256 c3 = _mm256_set1_ps(2.4555075f);
    const __m256 c4 = _mm256_set1_ps(0.8146427f);
    const __m256 c5 = _mm256_set1_ps(2.4450665f);

    const __m256 inner = _mm256_add_ps(rounded(_mm256_mul_ps(a, c1)), c2);
    const __m256 linear = _mm256_add_ps(rounded(_mm256_mul_ps(a, c3)), c3);
    const __m256 numerator = _mm256_mul_ps(_mm256_add_ps(rounded(_mm256_mul_ps(inner, q)), linear), x);

    const __m256 scaled = rounded(_mm256_mul_ps(rounded(_mm256_mul_ps(x, c4)), a));
    const __m256 absolute = _mm256_andnot_ps(signMask, _mm256_add_ps(scaled, x));
    const __m256 denominator = _mm256_add_ps(rounded(_mm256_mul_ps(absolute, _mm256_add_ps(q, c5))), c5);

    return _mm256_div_ps(numerator, denominator);
}
} // namespace

void ActivationFastTanh::applyInPlace(float* values, int32_t count)
{
    applyPacketwise(values, count, fastTanhPacket);
}

} // namespace neural::activations
