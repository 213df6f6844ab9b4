/*
 * Checks an LSTM stack's shape against the length of the weight list, then reads each layer's
 * weights and the head's weights from one cursor, in order. Processing runs each sample through
 * the layers in turn, each layer taking the previous layer's hidden state. Each output is the
 * head's dot product with the last hidden state plus the head bias. With zero layers, every sample
 * passes straight through as a float.
 */
#include "neural/lstm/LSTM.h"

#include "neural/WeightCount.h"

#include <stdexcept>
#include <string>

namespace neural::lstm
{

namespace
{

void checkConfiguration (int32_t numLayers, int32_t inputSize, int32_t hiddenSize, size_t weightCount)
{
    if (numLayers < 0)
        throw std::invalid_argument ("LSTM: negative number of layers: " + std::to_string (numLayers));
    // The model feeds one sample at a time to its first layer.
    if (inputSize != 1)
        throw std::invalid_argument ("LSTM: input size must be 1, but is " + std::to_string (inputSize));
    if (hiddenSize < 1)
        throw std::invalid_argument ("LSTM: hidden size must be at least 1, but is " + std::to_string (hiddenSize));

    WeightCount needed;
    // The loop ends early once the need already exceeds the list, so a very large layer count
    // stops after only a few iterations.
    for (int32_t layer = 0; layer < numLayers && ! needed.exceeds (weightCount); ++layer)
    {
        const int64_t layerInput = layer == 0 ? inputSize : hiddenSize;
        // Example with hidden size 8: layer 0 needs 32 × 9 = 288 weights and layer 1 needs 32 × 16
        // = 512, each plus 48; the head needs 9 more.
        needed.add (4 * int64_t { hiddenSize }, layerInput + hiddenSize);
        // The bias takes 4H values, and the initial hidden and cell states take H values each,
        // giving 6H in all.
        needed.add (6, hiddenSize);
    }
    needed.add (int64_t { hiddenSize } + 1);
    // Only a shortfall throws; extra weights stay unread.
    if (needed.exceeds (weightCount))
        throw std::invalid_argument ("LSTM: the configuration needs " + std::to_string (needed.get())
                                     + " weights, but " + std::to_string (weightCount) + " were provided");
}

} // namespace

LSTM::LSTM (int32_t numLayers, int32_t inputSize, int32_t hiddenSize, const std::vector<float>& weights,
            double expectedSampleRate)
    : DSP (expectedSampleRate)
{
    checkConfiguration (numLayers, inputSize, hiddenSize, weights.size());
    // A one-element input vector is kept between calls so the first layer can take each sample as
    // a vector without allocating.
    inputVector = Eigen::VectorXf::Zero (1);

    auto cursor = weights.cbegin();
    layers.reserve (static_cast<size_t> (numLayers));
    for (int32_t layer = 0; layer < numLayers; ++layer)
        layers.emplace_back (layer == 0 ? inputSize : hiddenSize, hiddenSize, cursor);

    headWeight.resize (hiddenSize);
    for (int32_t k = 0; k < hiddenSize; ++k)
        headWeight[k] = *cursor++;
    headBias = *cursor++;
}

void LSTM::processSamples (double* input, double* output, int32_t numFrames)
{
    for (int32_t j = 0; j < numFrames; ++j)
    {
        const float sample = static_cast<float> (input[j]);
        // With no layers there is no hidden state for the head to read, so the input sample is
        // copied to the output.
        if (layers.empty())
        {
            output[j] = static_cast<double> (sample);
            continue;
        }
        inputVector[0] = sample;
        layers.front().step (inputVector);
        for (size_t layer = 1; layer < layers.size(); ++layer)
            layers[layer].step (layers[layer - 1].hiddenState());
        // The head sum is computed in float and widened only for output.
        output[j] = static_cast<double> (headWeight.dot (layers.back().hiddenState()) + headBias);
    }
}

} // namespace neural::lstm
