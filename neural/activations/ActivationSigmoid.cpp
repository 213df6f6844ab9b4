#include "neural/activations/ActivationSigmoid.h"

#include "neural/activations/PacketLoop.h"

namespace neural::activations
{
namespace
{
inline __m256 sigmoidPacket(__m256 x)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 e = Eigen::internal::pexp(_mm256_sub_ps(_mm256_setzero_ps(), x));
    return _mm256_div_ps(one, _mm256_add_ps(one, e));
}
} // namespace

void ActivationSigmoid::applyInPlace(float* values, int32_t count)
{
    applyPacketwise(values, count, sigmoidPacket);
}

} // namespace neural::activations
