#pragma once

#include "neural/PointwiseConv.h"
#include "neural/kernels/Kernels.h"
#include "neural/wavenet/LayerStackConfig.h"
#include "neural/wavenet/ResidualLayer.h"

#include <Eigen/Dense>

#include <cstdint>
#include <vector>

namespace neural::wavenet
{

// A WaveNet layer stack: a rechannel of its input, a chain of residual layers
// that each keep their input history in a buffer of their own, and a head mix.
//
// The history moves with the stack across blocks. A block is run as one or more
// chunks of at most maxChunkFrames: beginBlock(), then per chunk
// prepareForFrames() and process(); advance() commits the block's frames.
class LayerStack
{
public:
    // config must already be validated (WaveNet does): at least one dilation,
    // a registered activation. Allocates every buffer, zeroed: each layer's
    // holds its own history plus one chunk.
    LayerStack (const LayerStackConfig& config, int32_t maxChunkFrames);

    // 1 + the sum over the layers of (kernelSize - 1) * dilation.
    int32_t receptiveField() const noexcept { return receptiveFieldFrames; }

    // Starts a block of numFrames at the position the last advance() left. A
    // block of at most one chunk fits the buffers and is never moved while it
    // runs, so running it again without advance() gives the same output.
    void beginBlock (int32_t numFrames);

    // Makes room for a chunk of numFrames (at most maxChunkFrames) behind the
    // history, moving the history to the front of the buffers when needed.
    void prepareForFrames (int32_t numFrames);

    // Runs one chunk (n = layerInput's column count) at the current position
    // and moves the position on by n: adds every layer's activations into
    // headInput, writes the last layer's output to layerOutput and the head mix
    // of headInput to headOutput. scratch holds scratchRows() × n floats,
    // which the call overwrites. Allocates nothing.
    void process (const Eigen::Ref<const Eigen::MatrixXf>& layerInput, const Eigen::Ref<const Eigen::MatrixXf>& condition,
                  Eigen::Ref<Eigen::MatrixXf> headInput, Eigen::Ref<Eigen::MatrixXf> layerOutput,
                  Eigen::Ref<Eigen::MatrixXf> headOutput, float* scratch);

    // Rows of scratch a chunk's frames need (the layers run one at a time).
    int32_t scratchRows() const noexcept;

    // The frames of the last block are consumed; the next block follows them.
    void advance (int32_t numFrames);

    // Order: rechannel, each layer, headRechannel.
    void loadWeights (std::vector<float>::const_iterator& weights);
    int64_t weightCount() const noexcept;

    // Bytes held by the layer buffers (for footprint checks).
    int64_t bufferBytes() const noexcept;

private:
    void moveHistoryToFront();
    // output = conv × input, by the fused-product kernel where its rows allow.
    void mix (const PointwiseConv& conv, const Eigen::Ref<const Eigen::MatrixXf>& input,
              Eigen::Ref<Eigen::MatrixXf> output) const;

    // Where the next block starts, in frames after each layer's own history.
    // Goes below 0 while a block runs if its history is moved mid-block;
    // advance() brings it back.
    int32_t bufferStart = 0;
    int32_t chunkPosition = 0; // where the next chunk of the running block goes
    int32_t capacityFrames; // frames each buffer holds beyond its history
    int32_t receptiveFieldFrames;
    PointwiseConv rechannel;
    // Buffer l is layer l's input: historyFrames(l) columns of history, then
    // capacityFrames columns for new frames.
    std::vector<Eigen::MatrixXf> layerBuffers;
    std::vector<ResidualLayer> layers;
    PointwiseConv headRechannel;
    const kernels::KernelTable* kernels; // chosen when the stack is built
};

} // namespace neural::wavenet
