/*
 * Test helpers that make seeded weights and signals and feed a signal through a neural::DSP model
 * block by block, calling advance after each block, so tests can compare outputs across block
 * splits.
 */
#pragma once

#include "neural/DSP.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace vexmire_test
{

// Reproducible weights in [-range, range].
inline std::vector<float> randomWeights (size_t count, unsigned seed, float range = 0.5f)
{
    // A seeded mt19937 gives the same weights on every run with the same seed, so two models built
    // from one seed are identical.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-range, range);
    std::vector<float> weights (count);
    for (float& weight : weights)
        weight = distribution (generator);
    return weights;
}

inline std::vector<double> randomSignal (size_t count, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> distribution (-1.0, 1.0);
    std::vector<double> signal (count);
    for (double& sample : signal)
        sample = distribution (generator);
    return signal;
}

// Runs signal through model as the processor does, cycling through
// blockSizes, with advance() after every block.
inline std::vector<double> runInBlocks (neural::DSP& model, const std::vector<double>& signal,
                                        const std::vector<int32_t>& blockSizes)
{
    std::vector<double> output (signal.size());
    std::vector<double> block;
    size_t done = 0;
    for (size_t blockIndex = 0; done < signal.size(); ++blockIndex)
    {
        // Block sizes repeat cyclically and the last block is cut to what remains; for example, 10
        // frames with sizes {4} run as 4, 4, 2.
        const auto wanted = static_cast<size_t> (blockSizes[blockIndex % blockSizes.size()]);
        const size_t frames = std::min (wanted, signal.size() - done);
        // Each block is copied out and processed in place, so the caller's signal stays untouched.
        block.assign (signal.begin() + static_cast<std::ptrdiff_t> (done),
                      signal.begin() + static_cast<std::ptrdiff_t> (done + frames));
        model.processSamples (block.data(), block.data(), static_cast<int32_t> (frames));
        model.advance (static_cast<int32_t> (frames));
        std::copy (block.begin(), block.end(), output.begin() + static_cast<std::ptrdiff_t> (done));
        done += frames;
    }
    return output;
}

inline std::vector<double> runInOneBlock (neural::DSP& model, const std::vector<double>& signal)
{
    // An empty signal gives a block size of zero, but the loop never runs and the output is empty.
    return runInBlocks (model, signal, { static_cast<int32_t> (signal.size()) });
}

} // namespace vexmire_test
