#pragma once

#include "neural/Buffer.h"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural
{

// The "Linear" architecture: a finite impulse response filter over the input
// history, plus an optional bias. Not warmed up: it starts from silence.
class Linear : public Buffer
{
public:
    // weights: the receptiveField taps, first the one for the current sample,
    // then the one for the sample before it, ...; then the bias when hasBias.
    // Throws std::runtime_error "Params vector does not match expected size
    // based on architecture parameters" for any other count, and
    // std::invalid_argument for a negative receptiveField, before anything is
    // allocated.
    Linear (int32_t receptiveField, bool hasBias, const std::vector<float>& weights,
            double expectedSampleRate);

    void processSamples (double* values, double* output, int32_t numFrames) override;

private:
    // taps[j] multiplies the sample receptiveField - 1 - j steps back.
    Eigen::VectorXf taps;
    float bias = 0.0f;
};

} // namespace neural
