#pragma once

#include "neural/DSP.h"
#include "neural/wavenet/LayerStack.h"
#include "neural/wavenet/LayerStackConfig.h"

#include <Eigen/Dense>

#include <cstdint>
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
    WaveNet(const std::vector<LayerStackConfig>& configs, float headScale, bool withHead,
            const std::vector<float>& weights, double expectedSampleRate);

    // Throws the receptive-field error when maxFramesPerBlock is more than
    // layerBufferFrames - receptiveField of some stack; the model is unchanged
    // either way.
    void prepareForBlocks(int32_t maxFramesPerBlock) override;

    // Checks nothing and builds no text: prepareForBlocks() holds the block
    // limit. The chunks run any block length alike. input and output may be
    // the same buffer.
    void processSamples(double* input, double* output, int32_t numFrames) noexcept override;
    void advance(int32_t numFrames) noexcept override;

    virtual int32_t conditionChannelCount() const;
    // Stores the chunk of numFrames input samples as the condition row.
    virtual void loadConditionInput(double* input, int32_t numFrames);

    float getHeadScale() const noexcept { return headScale; }
    // Bytes held by the model's buffers and scratch (weights excluded).
    int64_t bufferBytes() const noexcept;

protected:
    // Records the frame count of the running block.
    void setFrameCount(int32_t numFrames) noexcept;
    void loadWeights(const std::vector<float>& weights);

private:
    // Blocks are run in chunks of at most this many frames, so the per-block
    // scratch stays small and cache-resident whatever the block size.
    static constexpr int32_t chunkFrames = 512;

    void processChunk(double* input, double* output, int32_t numFrames) noexcept;

    int32_t frameCount = 0;
    std::vector<LayerStack> stacks;
    std::vector<Eigen::MatrixXf> stackOutputs; // per stack: channels x chunkFrames
    Eigen::MatrixXf condition;                 // 1 x chunkFrames
    std::vector<Eigen::MatrixXf> headArrays;   // stacks + 1, chunkFrames columns each
    // The layers' pre-activation values, one layer at a time: every layer of
    // the model shares it.
    std::vector<float> scratch;
    float headScale;
};

} // namespace neural::wavenet
