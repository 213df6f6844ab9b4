/*
 * Computes the logistic function four floats at a time, using Eigen's packet exponential of -x.
 * applyPacketwise walks the values in packets.
 */
#include "neural/activations/ActivationSigmoid.h"

#include "neural/activations/PacketLoop.h"

namespace neural::activations
{
namespace
{
inline __m128 sigmoidPacket (__m128 x)
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 e = Eigen::internal::pexp (_mm_sub_ps (_mm_setzero_ps(), x));
    return _mm_div_ps (one, _mm_add_ps (one, e));
}
} // namespace

void ActivationSigmoid::applyInPlace (float* values, int32_t count)
{
    applyPacketwise (values, count, sigmoidPacket);
}

} // namespace neural::activations
