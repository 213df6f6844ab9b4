/*
 * Reads a linear head's channel weights and then its bias, leaving the cursor just past both.
 */
#include "neural/convnet/OutputHead.h"

namespace neural::convnet
{

OutputHead::OutputHead (int32_t channels, WeightCursor& weights) : weight (channels)
{
    for (int32_t i = 0; i < channels; ++i)
        weight[i] = *weights++;
    bias = *weights++;
}

} // namespace neural::convnet
