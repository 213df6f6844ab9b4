/*
 * Lays a state-space filter's doubling chain into a stack's layers. Layer l uses a^(2^l), squared
 * after each layer, and each state gets one tanh path in through tap 1 and back out through the
 * output mix.
 */
#include "StateChain.h"

#include <cmath>

namespace ampdesign
{

void addStateChain (WaveNetStack& stack, const StateSpaceFilter& filter, const std::vector<int>& stateChannels,
                    const std::vector<int>& zRows, int layers, double inputBound)
{
    const auto bounds = stateBounds (filter, layers);
    Matrix step = filter.a; // a^(2^l)
    for (int l = 0; l < layers; ++l)
    {
        auto& layer = stack.layers[static_cast<size_t> (l)];
        for (int i = 0; i < filter.order(); ++i)
        {
            double reach = 0.0; // bound on the update's magnitude
            for (int j = 0; j < filter.order(); ++j)
                reach += std::abs (step[i][j]) * bounds[j] * inputBound;
            if (reach < 1e-12)
                continue; // a state whose past no longer reaches it
            // epsilon keeps the z row's worst input at nearLinearLimit, and 1 / epsilon restores
            // the scale; reach 4 gives epsilon 0.005 and an output weight of 200.
            const double epsilon = nearLinearLimit / reach;
            const int z = zRows[i];
            for (int j = 0; j < filter.order(); ++j)
                layer.taps[1][z][stateChannels[j]] += static_cast<float> (epsilon * step[i][j]);
            layer.outputMix[stateChannels[i]][z] += static_cast<float> (1.0 / epsilon);
        }
        step = multiply (step, step);
    }
}

} // namespace ampdesign
