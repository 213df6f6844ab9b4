#pragma once

#include "neural/DSP.h"
#include "neural/wavenet/ChunkScratch.h"
#include "neural/wavenet/LayerStack.h"
#include "neural/wavenet/LayerStackConfig.h"

#include <Eigen/Dense>

#include <cstdint>
#include <memory>
#include <vector>

namespace neural::wavenet
{

// Sets the block limit: a block may be at most layerBufferFrames -
// receptiveField frames long, for every stack. The buffers themselves are far
// smaller; the limit is kept because callers and error texts rely on it.
constexpr int32_t layerBufferFrames = 65536;

// The WaveNet amp model: a chain of layer stacks whose head path collects every
// layer's activations and mixes them down, stack after stack, to one output.
//
// Built and warmed up on the message thread, then run by one thread at a time.
// Every buffer is allocated by the constructor; processSamples() allocates
// nothing, whatever the block size. Its output does not depend on how the
// input is cut into blocks, up to float rounding.
class WaveNet : public DSP
{
public:
    // Throws std::runtime_error, before anything runs, for a requested head, a
    // configuration the network cannot run (no stack, a stack without
    // dilations, an unregistered activation, mismatched sizes, kernel size or
    // dilation below 1) and a weight list of the wrong length. The last weight
    // is the head scale and replaces headScale.
    WaveNet (const std::vector<LayerStackConfig>& configs, float headScale, bool withHead,
             const std::vector<float>& weights, double expectedSampleRate);

    // Throws the receptive-field error when maxFramesPerBlock is more than
    // layerBufferFrames - receptiveField of some stack; the model is unchanged
    // either way.
    void prepareForBlocks (int32_t maxFramesPerBlock) override;

    // Checks nothing and builds no text: prepareForBlocks() holds the block
    // limit. The chunks run any block length alike. input and output may be
    // the same buffer.
    void processSamples (double* input, double* output, int32_t numFrames) noexcept override;
    void advance (int32_t numFrames) noexcept override;

    virtual int32_t conditionChannelCount() const;
    // Stores the chunk of numFrames input samples as the condition row.
    virtual void loadConditionInput (double* input, int32_t numFrames);

    // Runs every later chunk in shared (grown to fit this model) instead of
    // the model's own chunk storage, which is released. Message thread, before
    // audio runs; models sharing one must never run at the same time.
    void shareChunkScratch (const std::shared_ptr<ChunkScratch>& shared);
    const ChunkScratch* getChunkScratch() const noexcept { return chunkScratch.get(); }

    float getHeadScale() const noexcept { return headScale; }
    // Bytes held by the model's buffers and its chunk storage (weights
    // excluded), whether that storage is its own or shared.
    int64_t bufferBytes() const noexcept;

protected:
    // Records the frame count of the running block.
    void setFrameCount (int32_t numFrames) noexcept;
    void loadWeights (const std::vector<float>& weights);

private:
    // Blocks are run in chunks of at most this many frames, so the per-block
    // scratch stays small and cache-resident whatever the block size.
    static constexpr int32_t chunkFrames = 512;

    void processChunk (double* input, double* output, int32_t numFrames) noexcept;

    // A matrix of the chunk storage: rows x numFrames floats from offset.
    Eigen::Map<Eigen::MatrixXf> chunkMatrix (size_t offset, int32_t rows, int32_t numFrames) const noexcept;

    int32_t frameCount = 0;
    std::vector<LayerStack> stacks;
    // Where each matrix lies in the chunk storage, in floats: the condition
    // (1 row) at 0, then per stack its output (channels rows), then the stacks
    // + 1 head sums (headArrays[0] has the first stack's channels rows,
    // headArrays[s + 1] stack s's headSize rows), then the layers'
    // pre-activation values (scratchRows, one layer at a time).
    std::vector<size_t> stackOutputOffsets;
    std::vector<int32_t> stackOutputRows;
    std::vector<size_t> headOffsets;
    std::vector<int32_t> headRows;
    size_t layerScratchOffset = 0;
    size_t chunkFloats = 0;
    std::shared_ptr<ChunkScratch> chunkScratch;
    float headScale;
};

} // namespace neural::wavenet
