#pragma once

#include "neural/Buffer.h"
#include "neural/convnet/DilatedBlock.h"
#include "neural/convnet/OutputHead.h"

#include <Eigen/Dense>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace neural::convnet
{

// The "ConvNet" architecture: a chain of dilated blocks (kernel size 2, an
// optional batch normalisation, an activation) and a linear head.
//
// The input buffer keeps only the largest dilation of history; every block
// keeps the past `dilation` columns of its own input in blockValues, aligned
// column for column with the buffer's input, and moves them on rewind. A
// block larger than any before it clears every history, like the buffer.
class ConvNet : public Buffer
{
public:
    // weights: per block the convolution (output channel, input channel, tap
    // 0 then tap 1), then the conv bias (channels values) or, with batchnorm,
    // running mean, running variance, weight, bias (channels values each) and
    // eps; then the head weights (channels values) and the head bias.
    // Throws, before anything is allocated: std::invalid_argument for a
    // channel count below 1, no dilations, a dilation below 1, an activation
    // name that is not registered or a network costlier than ModelLimits.h
    // allows; std::runtime_error "Didn't touch all the weights when
    // initializing ConvNet" for a weight count other than the one it reads.
    ConvNet (int32_t channels, const std::vector<int32_t>& dilations, bool batchnorm,
             const std::string& activation, const std::vector<float>& weights, double expectedSampleRate);

    // Reads the whole block before writing output, so values and output may be
    // the same buffer. Allocates only when the block is larger than any before.
    void processSamples (double* values, double* output, int32_t numFrames) override;
    void appendInput (double* values, int32_t numFrames) override;
    void rewindInputBuffer() override;

private:
    std::vector<DilatedBlock> blocks;
    // [0]: the input signal (1 row); [i + 1]: the output of block i. Column t
    // of each belongs to the same time as input[t].
    std::vector<Eigen::MatrixXf> blockValues;
    Eigen::VectorXf headOutput;
    std::optional<OutputHead> head;
};

} // namespace neural::convnet
