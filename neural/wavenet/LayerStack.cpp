/*
 * Runs one WaveNet layer stack over chunks of frames, keeping each residual layer's input in a
 * per-layer buffer of history followed by room for new frames. process writes the rechanneled
 * input into layer 0's buffer at chunkPosition. Each layer then writes its output into the next
 * layer's buffer at the same position, the last one into layerOutput, and the head mix runs at the
 * end. bufferStart marks where a block begins and chunkPosition where the next chunk goes.
 * moveHistoryToFront shifts each buffer's history to column 0 when a chunk would run past
 * capacityFrames. Calls go beginBlock, then prepareForFrames and process per chunk, then advance.
 */
#include "neural/wavenet/LayerStack.h"

#include "neural/activations/Activation.h"
#include "neural/kernels/Kernels.h"

#include <algorithm>
#include <cstring>

namespace neural::wavenet
{
namespace
{
// Each layer widens the field by (kernelSize - 1) * dilation. For example, kernel 3 with dilations
// {1, 2, 4} gives 1 + 2 * 7 = 15.
int32_t receptiveFieldOf (const LayerStackConfig& config)
{
    int32_t field = 1;
    for (const int32_t dilation : config.dilations)
        field += (config.kernelSize - 1) * dilation;
    return field;
}
} // namespace

LayerStack::LayerStack (const LayerStackConfig& config, int32_t maxChunkFrames)
    // Each layer keeps only its own history and room for one chunk behind it:
    // moving the history back costs one copy of it per chunk (about 0.2 MB
    // for an embedded model, cache-resident), little against the arithmetic of
    // the chunk, and the model stays small. The output does not depend on
    // where the history sits.
    : capacityFrames (maxChunkFrames),
      receptiveFieldFrames (receptiveFieldOf (config)),
      rechannel (config.inputSize, config.channels, false),
      headRechannel (config.channels, config.headSize, config.headBias),
      kernels (&kernels::activeKernels())
{
    auto* activation = activations::Activation::findByName (config.activation);
    layers.reserve (config.dilations.size());
    layerBuffers.reserve (config.dilations.size());
    for (const int32_t dilation : config.dilations)
    {
        layers.emplace_back (config.channels, config.conditionSize, config.kernelSize, dilation, activation,
                             config.gated);
        // Zeroed at the start, so the first frames see silence as their history.
        layerBuffers.push_back (
            Eigen::MatrixXf::Zero (config.channels, layers.back().historyFrames() + capacityFrames));
    }
}

int32_t LayerStack::scratchRows() const noexcept
{
    // The layers run one after another on the same scratch, so the largest need is enough, not the
    // sum. A gated layer of 16 channels needs 32 rows.
    int32_t rows = 0;
    for (const auto& layer : layers)
        rows = std::max (rows, layer.scratchRows());
    return rows;
}

void LayerStack::beginBlock (int32_t numFrames)
{
    // Only a caller that skipped or overstated advance() can leave it outside.
    bufferStart = std::clamp (bufferStart, 0, capacityFrames);
    chunkPosition = bufferStart;
    // A block at position 0 is left in place even if it is longer than capacity, and
    // prepareForFrames moves it per chunk. Otherwise, with capacity 64, bufferStart 40 and 32
    // frames, 72 > 64 moves the history and bufferStart becomes 0.
    if (chunkPosition > 0 && chunkPosition + numFrames > capacityFrames)
        moveHistoryToFront();
}

void LayerStack::prepareForFrames (int32_t numFrames)
{
    // Within a block this can move the history of frames already processed, which is what drives
    // bufferStart below 0.
    if (chunkPosition + numFrames > capacityFrames)
        moveHistoryToFront();
}

void LayerStack::moveHistoryToFront()
{
    for (size_t l = 0; l < layers.size(); ++l)
    {
        // The history of a position p is columns [p, p + history) of the buffer.
        auto& buffer = layerBuffers[l];
        const auto history = static_cast<size_t> (layers[l].historyFrames());
        // memmove because the source and destination overlap whenever chunkPosition is less than
        // the history length. The buffer is column-major, so the history columns are one
        // contiguous run of history × rows floats.
        std::memmove (buffer.data(), buffer.data() + static_cast<size_t> (chunkPosition) * buffer.rows(),
                      history * static_cast<size_t> (buffer.rows()) * sizeof (float));
    }
    // bufferStart shifts by the same amount, so it still names the same frames. It goes negative
    // if the move happened mid-block.
    bufferStart -= chunkPosition;
    chunkPosition = 0;
}

void LayerStack::process (const Eigen::Ref<const Eigen::MatrixXf>& layerInput,
                          const Eigen::Ref<const Eigen::MatrixXf>& condition, Eigen::Ref<Eigen::MatrixXf> headInput,
                          Eigen::Ref<Eigen::MatrixXf> layerOutput, Eigen::Ref<Eigen::MatrixXf> headOutput,
                          float* scratch)
{
    const auto numFrames = static_cast<int32_t> (layerInput.cols());
    // Layer 0's input for this chunk goes right after its history, at the current chunk position.
    mix (rechannel, layerInput, layerBuffers[0].middleCols (layers[0].historyFrames() + chunkPosition, numFrames));
    for (size_t l = 0; l < layers.size(); ++l)
    {
        // Layers differ in history length, so the same frame sits at a different column in each
        // buffer. Each layer writes into the next layer's buffer past that layer's own history.
        const int32_t inputStart = layers[l].historyFrames() + chunkPosition;
        if (l + 1 < layers.size())
            layers[l].process (layerBuffers[l], condition, headInput, layerBuffers[l + 1], inputStart,
                               layers[l + 1].historyFrames() + chunkPosition, scratch);
        else
            layers[l].process (layerBuffers[l], condition, headInput, layerOutput, inputStart, 0, scratch);
    }
    mix (headRechannel, headInput, headOutput);
    // Only chunkPosition moves. bufferStart waits for advance(), so beginBlock without advance
    // restarts at the same frames.
    chunkPosition += numFrames;
}

void LayerStack::mix (const PointwiseConv& conv, const Eigen::Ref<const Eigen::MatrixXf>& input,
                      Eigen::Ref<Eigen::MatrixXf> output) const
{
    const auto rows = static_cast<int32_t> (conv.getWeight().rows());
    // Other row counts use the convolution's own product.
    if (! kernels::fusedProductSupports (rows))
    {
        conv.processInto (input, output);
        return;
    }
    // The weight is read as a column-major rows × input.rows() matrix, and the input's outer
    // stride is its column stride.
    const kernels::ProductTerm term { conv.getWeight().data(), static_cast<int32_t> (input.rows()), input.data(),
                                      input.outerStride() };
    // An empty bias is passed as null and there is no addend, so the output is just the weight
    // product plus any bias.
    kernels->fusedProduct (rows, conv.getBias().size() > 0 ? conv.getBias().data() : nullptr, nullptr, 0, &term, 1,
                           output.data(), output.outerStride(), static_cast<int32_t> (input.cols()));
}

void LayerStack::advance (int32_t numFrames)
{
    bufferStart += numFrames;
}

void LayerStack::loadWeights (std::vector<float>::const_iterator& weights)
{
    // Each loader advances the shared cursor past what it reads, so the order here must match the
    // weight file.
    rechannel.loadWeights (weights);
    for (auto& layer : layers)
        layer.loadWeights (weights);
    headRechannel.loadWeights (weights);
}

int64_t LayerStack::weightCount() const noexcept
{
    int64_t count = rechannel.weightCount() + headRechannel.weightCount();
    for (const auto& layer : layers)
        count += layer.weightCount();
    return count;
}

int64_t LayerStack::bufferBytes() const noexcept
{
    int64_t bytes = 0;
    for (const auto& buffer : layerBuffers)
        bytes += static_cast<int64_t> (buffer.size()) * static_cast<int64_t> (sizeof (float));
    return bytes;
}

} // namespace neural::wavenet
