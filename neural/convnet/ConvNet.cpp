/*
 * Builds a chain of dilated blocks once its shape and weight count pass the checks, then runs the
 * chain one block at a time. Each chunk's samples are copied into the single row of
 * blockValues[0]. Each block writes its output columns into the next matrix, and the head turns
 * the last matrix's columns into output samples. All matrices share the buffer's column numbering.
 * So appendInput must size them before processing, and rewindInputBuffer must move each block's
 * history before the base rewinds.
 */
#include "neural/convnet/ConvNet.h"

#include "neural/ModelLimits.h"
#include "neural/WeightCount.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

namespace neural::convnet
{

namespace
{

// The input buffer sizes itself for this many blocks of its receptive field.
constexpr double blocksPerInputArray = 32.0;

// Everything the constructor needs to refuse, checked before the base
// allocates its history. Returns the base's receptive field.
int32_t checkedReceptiveField (int32_t channels, const std::vector<int32_t>& dilations, bool batchnorm,
                               const std::string& activation, size_t weightCount)
{
    // This runs inside the base-class initialiser, so every throw happens before Buffer allocates
    // its history.
    if (channels < 1)
        throw std::invalid_argument ("ConvNet: channels must be at least 1, but is " + std::to_string (channels));
    if (dilations.empty())
        throw std::invalid_argument ("ConvNet: no dilations");
    for (const int32_t dilation : dilations)
        if (dilation < 1)
            throw std::invalid_argument ("ConvNet: dilation must be at least 1, but is " + std::to_string (dilation));

    WeightCount needed;
    for (size_t i = 0; i < dilations.size(); ++i)
        DilatedBlock::countWeights (needed, i == 0 ? 1 : channels, channels, batchnorm);
    // The head: one weight per channel plus one bias.
    needed.add (int64_t { channels } + 1);
    // Too many weights throw here as well as too few.
    if (! needed.equals (weightCount))
        throw std::runtime_error ("Didn't touch all the weights when initializing ConvNet");

    if (activations::Activation::findByName (activation) == nullptr)
        throw std::invalid_argument ("Unknown activation \"" + activation + "\"");

    // Doubles: exact enough to compare with the limits, and they cannot wrap.
    const int32_t largest = *std::max_element (dilations.begin(), dilations.end());
    const double sum = std::accumulate (dilations.begin(), dilations.end(), 0.0);
    const double blockCount = static_cast<double> (dilations.size());
    // Example: dilations {1, 2, 4} with 16 channels give 32 × 4 × (2 + 3 × 16) = 6400 history
    // floats and (1 + 7) × 3 = 24 warm-up layer steps.
    const double historyFloats = blocksPerInputArray * largest * (2.0 + blockCount * channels);
    const double warmUpLayerSteps = (1.0 + sum) * blockCount;
    if (historyFloats > static_cast<double> (maxHistoryFloats)
        || warmUpLayerSteps > static_cast<double> (maxWarmUpLayerSteps))
        throw std::invalid_argument ("ConvNet: dilations too large (largest " + std::to_string (largest)
                                     + ", sum " + std::to_string (static_cast<int64_t> (sum)) + ") for "
                                     + std::to_string (dilations.size())
                                     + " blocks of " + std::to_string (channels) + " channels");
    // The largest dilation becomes the receptive field, the most history any block reads.
    return largest;
}

} // namespace

ConvNet::ConvNet (int32_t channels, const std::vector<int32_t>& dilations, bool batchnorm,
                  const std::string& activation, const std::vector<float>& weights, double expectedSampleRate)
    : Buffer (checkedReceptiveField (channels, dilations, batchnorm, activation, weights.size()), expectedSampleRate)
{
    // This cannot be null here, because checkedReceptiveField has already thrown for an
    // unregistered name.
    activations::Activation* const activationInstance = activations::Activation::findByName (activation);
    auto cursor = weights.cbegin();
    blocks.reserve (dilations.size());
    for (size_t i = 0; i < dilations.size(); ++i)
        blocks.emplace_back (i == 0 ? 1 : channels, channels, dilations[i], batchnorm, activationInstance, cursor);
    // There is one more matrix than there are blocks: the input signal plus each block's output.
    blockValues.resize (blocks.size() + 1);
    // The head is built after the blocks, because it reads the last weights on the cursor.
    head.emplace (channels, cursor);
    // Example: dilations {1, 2, 4} give 1 + 7 = 8 warm-up samples.
    warmUpSampleCount = 1 + std::accumulate (dilations.begin(), dilations.end(), 0);
}

void ConvNet::appendInput (double* values, int32_t numFrames)
{
    Buffer::appendInput (values, numFrames);
    // After the base call, every matrix must match the input buffer's width.
    const auto width = static_cast<Eigen::Index> (input.size());
    for (size_t i = 0; i < blockValues.size(); ++i)
    {
        const Eigen::Index rows = i == 0 ? 1 : blocks[i - 1].outputChannels();
        if (blockValues[i].rows() != rows || blockValues[i].cols() != width)
            blockValues[i] = Eigen::MatrixXf::Zero (rows, width);
    }
}

void ConvNet::rewindInputBuffer()
{
    // The last block's output is not moved: nothing reads its past.
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        Eigen::MatrixXf& values = blockValues[i];
        // Copies the dilation columns just before inputOffset to just before receptiveField.
        // Example: receptive field 4, dilation 2 and inputOffset 100 copy columns 98 and 99 to
        // columns 2 and 3.
        const int32_t dilation = blocks[i].getDilation();
        if (values.cols() < inputOffset)
            continue; // not sized yet: nothing to keep
        // Increasing order is safe: the source never lies before the destination.
        for (int32_t column = 0; column < dilation; ++column)
            values.col (receptiveField - dilation + column) = values.col (inputOffset - dilation + column);
    }
    // The copies above read the inputOffset of the chunk just finished, so they come before the
    // base's own rewind.
    Buffer::rewindInputBuffer();
}

void ConvNet::processSamples (double* values, double* output, int32_t numFrames)
{
    // start is read only after appendInput, which also sizes every matrix to the buffer's width.
    appendInput (values, numFrames);
    const int32_t start = inputOffset;

    // Copies the new samples into row 0 of blockValues[0], in the same columns as in the input
    // buffer.
    for (int32_t t = start; t < start + numFrames; ++t)
        blockValues[0](0, t) = input[static_cast<size_t> (t)];
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i].process (blockValues[i], blockValues[i + 1], start, numFrames);

    // The buffer only grows, so chunks no larger than earlier ones allocate nothing here.
    if (headOutput.size() < numFrames)
        headOutput.resize (numFrames);
    const Eigen::MatrixXf& last = blockValues.back();
    for (int32_t j = 0; j < numFrames; ++j)
    {
        // Each head sample is computed in float and stored in headOutput, then widened to double.
        // The input was already copied in appendInput, so writing output cannot disturb it.
        headOutput[j] = head->apply (last.col (start + j));
        output[j] = static_cast<double> (headOutput[j]);
    }
}

} // namespace neural::convnet
