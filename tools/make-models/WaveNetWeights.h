#pragma once

#include <array>
#include <vector>

namespace ampdesign
{

// The weights of the factory WaveNet topology in structured form, so a design
// can set them by role: two stacks (1 -> 16 channels, head 8, no head bias;
// 16 -> 8 channels, head 1 with head bias), kernel 3, dilations 1 … 512,
// "Tanh", not gated. Everything starts at zero, which passes the residual
// stream on untouched and adds nothing to the head.
struct WaveNetLayer
{
    // tap 0 sees frame t - 2d, tap 1 frame t - d, tap 2 frame t; [tap][out][in].
    std::vector<std::vector<std::vector<float>>> taps; // [3][C][C]
    std::vector<float> convBias; // [C]
    std::vector<float> inputMixin; // [C], from the raw input
    std::vector<std::vector<float>> outputMix; // [C out][C in]
    std::vector<float> outputBias; // [C]
};

struct WaveNetStack
{
    int inputSize = 0, channels = 0, headSize = 0;
    bool headBias = false;
    std::vector<std::vector<float>> rechannel; // [C][inputSize]
    std::vector<WaveNetLayer> layers; // one per dilation
    std::vector<std::vector<float>> head; // [headSize][C]
    std::vector<float> headBiasValues; // [headSize] when headBias
};

constexpr int layerCount = 10;
constexpr int kernelSize = 3;
constexpr int dilationOf (int layer) { return 1 << layer; }
constexpr int factoryWeightCount = 13802;
constexpr float factoryHeadScale = 0.02f;

struct WaveNetWeights
{
    WaveNetWeights();

    std::array<WaveNetStack, 2> stacks;
    float headScale = factoryHeadScale;

    // The flat weight list in the order the engine reads it: per stack the
    // rechannel, per layer the dilated conv (output, input, tap; then bias),
    // the input mixin and the output mix (then its bias), then the head mix;
    // finally the head scale.
    std::vector<float> flatten() const;
};

} // namespace ampdesign
