/*
 * Builds the zeroed two-stack weight structure and flattens it into the engine's order. emptyStack
 * sizes every matrix of a stack from its input size, channel count and head size. The constructor
 * chains the stacks so the second's input size equals the first's 16 channels, and flatten walks
 * stacks, layers and matrices in a fixed order.
 */
#include "WaveNetWeights.h"

namespace ampdesign
{

namespace
{

WaveNetStack emptyStack (int inputSize, int channels, int headSize, bool headBias)
{
    WaveNetStack stack;
    stack.inputSize = inputSize;
    stack.channels = channels;
    stack.headSize = headSize;
    stack.headBias = headBias;
    const auto square = std::vector<std::vector<float>> (channels, std::vector<float> (channels, 0.0f));
    stack.rechannel.assign (channels, std::vector<float> (inputSize, 0.0f));
    for (int l = 0; l < layerCount; ++l)
    {
        WaveNetLayer layer;
        layer.taps.assign (kernelSize, square);
        layer.convBias.assign (channels, 0.0f);
        layer.inputMixin.assign (channels, 0.0f);
        layer.outputMix = square;
        layer.outputBias.assign (channels, 0.0f);
        stack.layers.push_back (layer);
    }
    stack.head.assign (headSize, std::vector<float> (channels, 0.0f));
    // Without a head bias, headBiasValues stays empty and flatten appends nothing for it.
    if (headBias)
        stack.headBiasValues.assign (headSize, 0.0f);
    return stack;
}

void appendMatrix (std::vector<float>& out, const std::vector<std::vector<float>>& rows)
{
    for (const auto& row : rows)
        out.insert (out.end(), row.begin(), row.end());
}

} // namespace

WaveNetWeights::WaveNetWeights()
    : stacks { emptyStack (1, 16, 8, false), emptyStack (16, 8, 1, true) }
{
}

std::vector<float> WaveNetWeights::flatten() const
{
    std::vector<float> out;
    // The count comes out exactly: the first stack gives 16 + 10 × 1072 + 128 = 10864 values and
    // the second 128 + 10 × 280 + 8 + 1 = 2937. The head scale then makes 13802.
    out.reserve (factoryWeightCount);
    for (const auto& stack : stacks)
    {
        appendMatrix (out, stack.rechannel);
        for (const auto& layer : stack.layers)
        {
            // Stored as [tap][out][in] but emitted with the tap index innermost.
            for (int o = 0; o < stack.channels; ++o)
                for (int i = 0; i < stack.channels; ++i)
                    for (int k = 0; k < kernelSize; ++k)
                        out.push_back (layer.taps[k][o][i]);
            out.insert (out.end(), layer.convBias.begin(), layer.convBias.end());
            out.insert (out.end(), layer.inputMixin.begin(), layer.inputMixin.end()); // C x 1, row by row
            appendMatrix (out, layer.outputMix);
            out.insert (out.end(), layer.outputBias.begin(), layer.outputBias.end());
        }
        appendMatrix (out, stack.head);
        out.insert (out.end(), stack.headBiasValues.begin(), stack.headBiasValues.end());
    }
    out.push_back (headScale);
    return out;
}

} // namespace ampdesign
