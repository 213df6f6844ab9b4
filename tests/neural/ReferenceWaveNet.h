/*
 * A slow double-precision WaveNet used as the expected output for the real model. The constructor
 * reads a flat weight vector in a fixed order, stack by stack and layer by layer, ending with the
 * head scale. process then runs one sample through every stack and appends each layer's input to
 * an ever-growing history, which the dilated taps read back from. Results depend on calling
 * process once per frame, in order, from empty histories.
 */
#pragma once

#include "neural/wavenet/LayerStackConfig.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace vexmire_test
{

using neural::wavenet::LayerStackConfig;

// A frame-by-frame WaveNet written straight from the layer equations, in double
// precision, keeping the whole history of every layer input.
class ReferenceWaveNet
{
public:
    ReferenceWaveNet (std::vector<LayerStackConfig> configs, const std::vector<float>& weights)
        : configs (std::move (configs))
    {
        // The cursor is shared by both lambdas and advances in reading order, with matrices read
        // row by row. weights must hold at least as many values as the configs use.
        auto cursor = weights.cbegin();
        const auto matrix = [&cursor] (int rows, int columns) {
            Eigen::MatrixXd m (rows, columns);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    m (r, c) = *cursor++;
            return m;
        };
        const auto vector = [&cursor] (int size) {
            Eigen::VectorXd v (size);
            for (int i = 0; i < size; ++i)
                v (i) = *cursor++;
            return v;
        };
        for (const auto& c : this->configs)
        {
            Stack stack;
            // Gated layers produce twice the channels: the second half gates the first.
            const int c2 = c.gated ? 2 * c.channels : c.channels;
            stack.rechannel = matrix (c.channels, c.inputSize);
            for (const int32_t dilation : c.dilations)
            {
                Layer layer;
                layer.dilation = dilation;
                layer.taps.assign (static_cast<size_t> (c.kernelSize), Eigen::MatrixXd (c2, c.channels));
                // Convolution weights are interleaved with the tap index fastest: for kernel 3,
                // entry (0,0) of taps 0, 1 and 2 comes first, then entry (0,1) of each tap.
                for (int i = 0; i < c2; ++i)
                    for (int j = 0; j < c.channels; ++j)
                        for (auto& tap : layer.taps)
                            tap (i, j) = *cursor++;
                layer.convBias = vector (c2);
                // Reads one condition column, so only configs with condition size 1 are covered.
                layer.mixin = matrix (c2, 1);
                layer.outputMix = matrix (c.channels, c.channels);
                layer.outputBias = vector (c.channels);
                stack.layers.push_back (layer);
            }
            stack.head = matrix (c.headSize, c.channels);
            stack.headBias = c.headBias ? vector (c.headSize) : Eigen::VectorXd::Zero (c.headSize);
            stack.inputs.resize (c.dilations.size());
            stacks.push_back (stack);
        }
        // The head scale is the single weight after all stacks.
        headScale = *cursor++;
    }

    double process (double sample)
    {
        // The sample is rounded through float before use; everything after that is double.
        const double condition = static_cast<float> (sample);
        Eigen::VectorXd layerInput = Eigen::VectorXd::Constant (1, condition);
        // The skip sum starts with the first stack's channel count. After a stack's head it has
        // head_size rows, which must equal the next stack's channels, so it carries over into the
        // next stack's sum.
        Eigen::VectorXd head = Eigen::VectorXd::Zero (configs[0].channels);
        for (size_t s = 0; s < stacks.size(); ++s)
        {
            auto& stack = stacks[s];
            const auto& c = configs[s];
            Eigen::VectorXd value = stack.rechannel * layerInput;
            for (size_t l = 0; l < stack.layers.size(); ++l)
            {
                const auto& layer = stack.layers[l];
                auto& history = stack.inputs[l];
                history.push_back (value);
                const auto past = [&history] (int64_t framesBack) -> Eigen::VectorXd {
                    // Frames before the first read as zeros; framesBack 0 is the frame just
                    // pushed.
                    const auto index = static_cast<int64_t> (history.size()) - 1 - framesBack;
                    return index < 0 ? Eigen::VectorXd::Zero (history.back().size())
                                     : history[static_cast<size_t> (index)];
                };
                Eigen::VectorXd z = layer.convBias + layer.mixin.col (0) * condition;
                const auto kernel = static_cast<int64_t> (layer.taps.size());
                for (int64_t k = 0; k < kernel; ++k)
                    z += layer.taps[static_cast<size_t> (k)] * past ((kernel - 1 - k) * layer.dilation);
                Eigen::VectorXd activated (c.channels);
                for (int r = 0; r < c.channels; ++r)
                {
                    activated (r) = activate (c.activation, z (r));
                    if (c.gated)
                        activated (r) *= 1.0 / (1.0 + std::exp (-z (r + c.channels)));
                }
                head += activated;
                // Residual update: the history received the value before this layer's output was
                // added.
                value = value + layer.outputMix * activated + layer.outputBias;
            }
            layerInput = value;
            head = stack.head * head + stack.headBias;
        }
        return headScale * head (0);
    }

private:
    static double activate (const std::string& name, double x)
    {
        if (name == "Tanh")
            return std::tanh (x);
        if (name == "ReLU")
            return x > 0 ? x : 0;
        if (name == "Hardtanh")
            return std::clamp (x, -1.0, 1.0);
        // Any other activation name throws, so tests using the reference must stick to these
        // three.
        throw std::runtime_error ("reference lacks " + name);
    }

    struct Layer
    {
        int32_t dilation = 1;
        std::vector<Eigen::MatrixXd> taps;
        Eigen::VectorXd convBias;
        Eigen::MatrixXd mixin;
        Eigen::MatrixXd outputMix;
        Eigen::VectorXd outputBias;
    };
    struct Stack
    {
        Eigen::MatrixXd rechannel;
        std::vector<Layer> layers;
        Eigen::MatrixXd head;
        Eigen::VectorXd headBias;
        std::vector<std::vector<Eigen::VectorXd>> inputs; // per layer, every frame so far
    };
    std::vector<LayerStackConfig> configs;
    std::vector<Stack> stacks;
    double headScale = 0.0;
};
} // namespace vexmire_test
