#pragma once

#include "StateSpaceFilter.h"
#include "WaveNetWeights.h"

#include <vector>

namespace ampdesign
{

// The largest magnitude a near-linear layer lets into tanh for inputs within
// the stated bound: tanh(z) / z stays within 0.013 % of 1 below it.
constexpr double nearLinearLimit = 0.02;

// Writes a filter's chain into layers 0 … layers-1 of a stack, near linear.
// The stack's rechannel must put b x in into the state channels at every
// frame (state i in stateChannels[i]); after layer l they hold the sum of
// a^n b in[t-n] over n < 2^(l+1), so after the last one the filter's states
// with 2^layers terms. Layer l adds a^(2^l) state[t - 2^l], each state's
// update through its own z row (zRows[i]) scaled into tanh's linear range for
// inputs within +-inputBound and back out by the output mix.
void addStateChain (WaveNetStack& stack, const StateSpaceFilter& filter, const std::vector<int>& stateChannels,
                    const std::vector<int>& zRows, int layers, double inputBound);

} // namespace ampdesign
