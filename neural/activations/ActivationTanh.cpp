#include "neural/activations/ActivationTanh.h"

#include "neural/activations/PacketLoop.h"

namespace neural::activations
{
namespace
{
// Below this |x| the Taylor series is used: 1 - 2 / (e^2|x| + 1) loses too many
// bits to cancellation there. At 0.55 the series converges by a factor of about
// 0.12 per term, so terms up to x^17 reach single precision.
constexpr float seriesLimit = 0.55f;

inline __m256 tanhPacket(__m256 x)
{
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    const __m256 magnitude = _mm256_andnot_ps(signMask, x);
    const __m256 sign = _mm256_and_ps(signMask, x);

    const __m256 q = _mm256_mul_ps(x, x);
    __m256 series = _mm256_set1_ps(0.000590027440945586f);
    series = _mm256_fmadd_ps(series, q, _mm256_set1_ps(-0.0014558343870513183f));
    series = _mm256_fmadd_ps(series, q, _mm256_set1_ps(0.003592128036572481f));
    series = _mm256_fmadd_ps(series, q, _mm256_set1_ps(-0.008863235529902197f));
    series = _mm256_fmadd_ps(series, q, _mm256_set1_ps(0.021869488536155203f));
    series = _mm256_fmadd_ps(series, q, _mm256_set1_ps(-0.05396825396825397f));
    series = _mm256_fmadd_ps(series, q, _mm256_set1_ps(0.13333333333333333f));
    series = _mm256_fmadd_ps(series, q, _mm256_set1_ps(-0.3333333333333333f));
    series = _mm256_mul_ps(series, q);
    series = _mm256_fmadd_ps(series, x, x);

    // Eigen's exp saturates to +inf for large arguments, which gives exactly 1.
    const __m256 e = Eigen::internal::pexp(_mm256_add_ps(magnitude, magnitude));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 twice = _mm256_div_ps(_mm256_set1_ps(2.0f), _mm256_add_ps(e, one));
    const __m256 saturating = _mm256_or_ps(sign, _mm256_sub_ps(one, twice));

    const __m256 useSeries = _mm256_cmp_ps(magnitude, _mm256_set1_ps(seriesLimit), _CMP_LT_OQ);
    // NaN fails the comparison and takes the exp branch, which keeps it NaN.
    return _mm256_blendv_ps(saturating, series, useSeries);
}
} // namespace

void ActivationTanh::applyInPlace(float* values, int32_t count)
{
    applyPacketwise(values, count, tanhPacket);
}

} // namespace neural::activations
