/*
 * Builds a WaveNet from validated layer-stack configs and runs it on blocks of samples,
 * chunkFrames frames at a time. Each chunk's data sits in one flat float buffer that may be shared
 * between models: the condition row, each stack's output, the chain of head matrices, and the
 * layers' scratch. Samples become the condition. Stack 0 takes the condition as input, and each
 * later stack takes the previous stack's output and head. The last head's row 0, times headScale,
 * is the output. processSamples never commits frames; advance() does.
 */
#include "neural/wavenet/WaveNet.h"

#include "neural/activations/Activation.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace neural::wavenet
{
namespace
{
[[noreturn]] void refuse (size_t stackIndex, const std::string& fault)
{
    // Every refusal names the stack's index, counted from 0.
    throw std::runtime_error ("WaveNet layer stack " + std::to_string (stackIndex) + ": " + fault);
}

// What the network needs to run at all; the model file format fixes no texts
// for these.
void checkStackConfig (const std::vector<LayerStackConfig>& configs, size_t i)
{
    const auto& config = configs[i];
    const auto number = [] (int64_t value) { return std::to_string (value); };
    if (activations::Activation::findByName (config.activation) == nullptr)
        refuse (i, "unknown activation \"" + config.activation + "\"");
    if (config.dilations.empty())
        refuse (i, "no dilations");
    if (config.conditionSize != 1)
        refuse (i, "condition_size is " + number (config.conditionSize) + ", must be 1");
    if (i == 0 && config.inputSize != 1)
        refuse (i, "input_size is " + number (config.inputSize) + ", must be 1");
    if (i > 0 && config.inputSize != configs[i - 1].channels)
        refuse (i, "input_size (" + number (config.inputSize) + ") doesn't match channels of preceding stack ("
                       + number (configs[i - 1].channels) + ")");
    if (config.channels < 1)
        refuse (i, "channels is " + number (config.channels) + ", must be at least 1");
    if (config.headSize < 1)
        refuse (i, "head_size is " + number (config.headSize) + ", must be at least 1");
    if (config.kernelSize < 1)
        refuse (i, "kernel_size is " + number (config.kernelSize) + ", must be at least 1");
    // Counted in 64 bits and compared with layerBufferFrames after each dilation, with the same
    // formula LayerStack uses.
    int64_t receptiveField = 1;
    for (const int32_t dilation : config.dilations)
    {
        if (dilation < 1)
            refuse (i, "dilation " + number (dilation) + " is below 1");
        receptiveField += static_cast<int64_t> (config.kernelSize - 1) * dilation;
        // Such a stack could not accept even a single frame. Checked as it
        // grows, so the sum cannot overflow.
        if (receptiveField >= layerBufferFrames)
            refuse (i, "receptive field of at least " + number (receptiveField) + " does not fit the layer buffer ("
                           + number (layerBufferFrames) + ")");
    }
}

std::string weightShortage (size_t provided)
{
    // A single text used both when the vector is short and when the extra-weight search finds
    // nothing.
    return "Weight mismatch: provided " + std::to_string (provided) + " weights, but the model expects more.";
}
} // namespace

WaveNet::WaveNet (const std::vector<LayerStackConfig>& configs, float headScale, bool withHead,
                  const std::vector<float>& weights, double expectedSampleRate)
    : DSP (expectedSampleRate), headScale (headScale)
{
    if (withHead)
        throw std::runtime_error ("Head not implemented!");
    if (configs.empty())
        throw std::runtime_error ("WaveNet needs at least one layer stack");

    stacks.reserve (configs.size());
    for (size_t i = 0; i < configs.size(); ++i)
    {
        const auto& config = configs[i];
        checkStackConfig (configs, i);
        // Stack i's headInput is the previous stack's head output, so its channel count must equal
        // that head size.
        if (i > 0 && configs[i - 1].headSize != config.channels)
            throw std::runtime_error ("channels of layer " + std::to_string (i) + " (" + std::to_string (config.channels)
                                      + ") doesn't match head_size of preceding layer ("
                                      + std::to_string (configs[i - 1].headSize) + "!\n");
        // Each stack's buffers hold chunkFrames frames beyond their history.
        stacks.emplace_back (config, chunkFrames);
    }

    // With C = chunkFrames, the layout is: condition at 0 (1 row); the stack outputs next; then
    // the heads; then scratch. For example, stacks of 16 and 8 channels with head sizes 8 and 1
    // put outputs at C and 17C, heads at 25C, 41C and 49C, and scratch at 50C.
    size_t offset = chunkFrames; // the condition
    const auto place = [&offset] (std::vector<size_t>& offsets, std::vector<int32_t>& rows, int32_t count) {
        offsets.push_back (offset);
        rows.push_back (count);
        offset += static_cast<size_t> (count) * chunkFrames;
    };
    for (const auto& config : configs)
        place (stackOutputOffsets, stackOutputRows, config.channels);
    // head(0) is stack 0's headInput, with rows equal to the first stack's channels. head(s + 1)
    // is stack s's head output.
    place (headOffsets, headRows, configs.front().channels);
    for (const auto& config : configs)
        place (headOffsets, headRows, config.headSize);
    int32_t scratchRows = 0;
    for (const auto& stack : stacks)
        scratchRows = std::max (scratchRows, stack.scratchRows());
    layerScratchOffset = offset;
    // The scratch holds the largest per-layer need of any stack, since the stacks run one at a
    // time.
    chunkFloats = offset + static_cast<size_t> (scratchRows) * chunkFrames;
    chunkScratch = std::make_shared<ChunkScratch>();
    chunkScratch->floats.assign (chunkFloats, 0.0f);

    loadWeights (weights);

    // Field sizes of 15 and 7 give 1 + 14 + 6 = 21.
    warmUpSampleCount = 1;
    for (const auto& stack : stacks)
        warmUpSampleCount += stack.receptiveField() - 1;
}

void WaveNet::loadWeights (const std::vector<float>& weights)
{
    // Starts at 1 for the head scale, which is read last.
    int64_t expected = 1; // the head scale
    for (const auto& stack : stacks)
        expected += stack.weightCount();
    const size_t provided = weights.size();
    if (static_cast<int64_t> (provided) < expected)
        throw std::runtime_error (weightShortage (provided));

    auto cursor = weights.cbegin();
    for (auto& stack : stacks)
        stack.loadWeights (cursor);
    headScale = *cursor++;

    // More weights than the model reads is refused too, after every weight has been loaded.
    if (static_cast<int64_t> (provided) > expected)
    {
        // Reports the first position holding the first unread value, so an
        // earlier weight of the same value gives the smaller count.
        const float firstUnread = *cursor;
        const auto found = std::find (weights.cbegin(), weights.cend(), firstUnread);
        if (found == weights.cend())
            throw std::runtime_error (weightShortage (provided));
        throw std::runtime_error ("Weight mismatch: assigned " + std::to_string (found - weights.cbegin() + 1)
                                  + " weights, but " + std::to_string (provided) + " were provided.");
    }
}

void WaveNet::prepareForBlocks (int32_t maxFramesPerBlock)
{
    for (const auto& stack : stacks)
    {
        // A block plus the receptive field must fit in layerBufferFrames.
        if (layerBufferFrames - maxFramesPerBlock < stack.receptiveField())
            throw std::runtime_error ("Asked to accept a buffer of " + std::to_string (maxFramesPerBlock)
                                      + " samples, but the buffer is too short (" + std::to_string (layerBufferFrames)
                                      + ") to get out of the recptive field (" + std::to_string (stack.receptiveField())
                                      + "); copy errors could occur!\n");
    }
}

void WaveNet::setFrameCount (int32_t numFrames) noexcept
{
    frameCount = numFrames;
}

void WaveNet::processSamples (double* input, double* output, int32_t numFrames) noexcept
{
    if (numFrames <= 0)
        return;
    setFrameCount (numFrames);
    // No advance here, so running the same block again starts at the same frames.
    for (auto& stack : stacks)
        stack.beginBlock (numFrames);
    // With numFrames = 2C + 6, the chunks are C, C and 6 frames.
    for (int32_t done = 0; done < numFrames; done += chunkFrames)
        processChunk (input + done, output + done, std::min (chunkFrames, numFrames - done));
}

Eigen::Map<Eigen::MatrixXf> WaveNet::chunkMatrix (size_t offset, int32_t rows, int32_t numFrames) const noexcept
{
    // A chunk of fewer frames maps only the leading part of the region. Its column stride is rows,
    // so its columns stay packed.
    return Eigen::Map<Eigen::MatrixXf> (chunkScratch->floats.data() + offset, rows, numFrames);
}

void WaveNet::processChunk (double* input, double* output, int32_t numFrames) noexcept
{
    for (auto& stack : stacks)
        stack.prepareForFrames (numFrames);
    loadConditionInput (input, numFrames);
    // A chunk of numFrames columns is the leading part of each matrix.
    const auto conditionChunk = chunkMatrix (0, 1, numFrames);
    const auto head = [&] (size_t s) { return chunkMatrix (headOffsets[s], headRows[s], numFrames); };
    const auto stackOutput = [&] (size_t s) { return chunkMatrix (stackOutputOffsets[s], stackOutputRows[s], numFrames); };
    float* layerScratch = chunkScratch->floats.data() + layerScratchOffset;
    // Stack 0's layers add into head(0), so it starts each chunk at zero. Later heads are written
    // by the previous stack's head mix.
    head (0).setZero();
    for (size_t s = 0; s < stacks.size(); ++s)
    {
        if (s == 0)
            stacks[s].process (conditionChunk, conditionChunk, head (0), stackOutput (0), head (1), layerScratch);
        else
            stacks[s].process (stackOutput (s - 1), conditionChunk, head (s), stackOutput (s), head (s + 1),
                               layerScratch);
    }
    const auto last = head (stacks.size());
    for (int32_t j = 0; j < numFrames; ++j)
        output[j] = static_cast<double> (headScale * last (0, j));
}

void WaveNet::shareChunkScratch (const std::shared_ptr<ChunkScratch>& shared)
{
    // Null, or the buffer already in use, leaves everything as it is.
    if (shared == nullptr || shared == chunkScratch)
        return;
    if (shared->floats.size() < chunkFloats)
        shared->floats.resize (chunkFloats, 0.0f);
    chunkScratch = shared;
}

void WaveNet::advance (int32_t numFrames) noexcept
{
    for (auto& stack : stacks)
        stack.advance (numFrames);
}

int32_t WaveNet::conditionChannelCount() const
{
    return 1;
}

void WaveNet::loadConditionInput (double* input, int32_t numFrames)
{
    // The condition is row 0 of the chunk layout: the first numFrames floats.
    float* condition = chunkScratch->floats.data();
    for (int32_t j = 0; j < numFrames; ++j)
        condition[j] = static_cast<float> (input[j]);
}

int64_t WaveNet::bufferBytes() const noexcept
{
    // The chunk buffer this model needs, plus the stacks' layer buffers.
    int64_t bytes = static_cast<int64_t> (chunkFloats * sizeof (float));
    for (const auto& stack : stacks)
        bytes += stack.bufferBytes();
    return bytes;
}

} // namespace neural::wavenet
