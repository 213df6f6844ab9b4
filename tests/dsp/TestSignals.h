/*
 * Fills a vector with count uniform floats in [-1, 1] from a Mersenne Twister seeded with seed, so
 * the same seed always repeats the same noise.
 */
#pragma once

#include <random>
#include <vector>

namespace vexmire::test
{

// Reproducible white noise in [-1, 1].
inline std::vector<float> noise (size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> samples (count);
    for (auto& sample : samples)
        sample = uniform (random);
    return samples;
}

} // namespace vexmire::test
