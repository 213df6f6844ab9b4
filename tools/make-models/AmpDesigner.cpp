#include "AmpDesigner.h"

#include <cmath>
#include <utility>
#include <vector>

namespace ampdesign
{

namespace
{

// Keeps |epsilon x signal| below about 0.03 for signals up to full scale and
// the preamp's output swing: tanh's cubic error then stays near 0.03 %.
constexpr double epsilon = 0.01;

double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

double sech2 (double x)
{
    const double t = std::tanh (x);
    return 1.0 - t * t;
}

using Taps = std::vector<std::pair<int, double>>; // (residual channel, weight)

// Adds h0 s[t-2d] + h1 s[t-d] + h2 s[t] of channel source to channel target,
// through z channel zChannel, in the near-linear range of tanh.
void addFir (WaveNetLayer& layer, int zChannel, int source, int target, double h0, double h1, double h2)
{
    layer.taps[0][zChannel][source] += static_cast<float> (epsilon * h0);
    layer.taps[1][zChannel][source] += static_cast<float> (epsilon * h1);
    layer.taps[2][zChannel][source] += static_cast<float> (epsilon * h2);
    layer.outputMix[target][zChannel] += static_cast<float> (1.0 / epsilon);
}

// In place: s becomes (s[t-2d] + 2 s[t-d] + s[t]) / 4. Cascaded over
// dilations 1, 2, 4 … these make a triangular window, a smooth low-pass.
void smoothInPlace (WaveNetLayer& layer, int zChannel, int channel)
{
    addFir (layer, zChannel, channel, channel, 0.25, 0.5, -0.75);
}

// In place: s becomes amount x the smoothed s plus (1 - amount) x s[t-d]; a
// gentler low-pass with the same delay, from a pure delay (0) to a full
// smoother (1).
void smoothPartlyInPlace (WaveNetLayer& layer, int zChannel, int channel, double amount)
{
    addFir (layer, zChannel, channel, channel, 0.25 * amount, 1.0 - 0.5 * amount, 0.25 * amount - 1.0);
}

// In place: s becomes s[t-d], to keep a band aligned with a smoother one.
void delayInPlace (WaveNetLayer& layer, int zChannel, int channel)
{
    addFir (layer, zChannel, channel, channel, 0.0, 1.0, -1.0);
}

struct ClipChannel
{
    double drive, bias, weight;
};

// A memoryless soft clipper on a weighted sum of channels, written into target:
// sum of weight x (tanh(drive x stageDrive x input + bias) - tanh(bias)), the
// weights normalised to a small-signal gain of 1.
void addStage (WaveNetLayer& layer, int firstZ, const Taps& input, double stageDrive,
               std::vector<ClipChannel> shape, int target)
{
    double smallSignalGain = 0.0;
    for (const auto& c : shape)
        smallSignalGain += c.weight * c.drive * sech2 (c.bias);
    for (size_t k = 0; k < shape.size(); ++k)
    {
        const int z = firstZ + static_cast<int> (k);
        const double weight = shape[k].weight / smallSignalGain;
        for (const auto& [channel, w] : input)
            layer.taps[2][z][channel] += static_cast<float> (w * shape[k].drive * stageDrive);
        layer.convBias[z] = static_cast<float> (shape[k].bias);
        layer.outputMix[target][z] += static_cast<float> (weight);
        layer.outputBias[target] -= static_cast<float> (weight * std::tanh (shape[k].bias));
    }
}

// Sets the bias of shape[balancing] so that sum of weight x tanh(bias) is 0:
// a stage driven into full saturation then swings between rails whose mean is
// its rest level, so hard playing does not shift the output's DC (a network
// without coupling capacitors would otherwise thump on every note). Below full
// saturation the channels' different drives keep the curve asymmetric.
std::vector<ClipChannel> balancedAtSaturation (std::vector<ClipChannel> shape, size_t balancing)
{
    double others = 0.0;
    for (size_t k = 0; k < shape.size(); ++k)
        if (k != balancing)
            others += shape[k].weight * std::tanh (shape[k].bias);
    shape[balancing].bias = -std::atanh (others / shape[balancing].weight);
    return shape;
}

std::vector<ClipChannel> preampShape (double bias)
{
    // A hard channel with the stage's bias and a soft, oppositely biased one:
    // a rounded knee whose asymmetry follows the bias.
    return balancedAtSaturation ({ { 1.0, bias, 1.0 }, { 0.4, 0.0, 0.8 } }, 1);
}

// What the gain knob sets, interpolated linearly from 1.0 to 10.0 (the drives
// evenly in dB).
struct KnobSettings
{
    double drive1, drive2, bassCut, lateSmoothing;
};

KnobSettings settingsAt (const AmpVoicing& v, double gainSetting)
{
    KnobSettings k;
    const double t = (gainSetting - 1.0) / 9.0;
    k.drive1 = dbToGain (v.stage1DriveDb[0] + t * (v.stage1DriveDb[1] - v.stage1DriveDb[0]));
    k.drive2 = dbToGain (v.stage2DriveDb[0] + t * (v.stage2DriveDb[1] - v.stage2DriveDb[0]));
    k.bassCut = v.bassCut[0] + t * (v.bassCut[1] - v.bassCut[0]);
    // The Miller capacitance of a stage grows with its gain, and so does the
    // treble it takes off: the smoothing passes after the first ones come in
    // with the gain knob.
    k.lateSmoothing = v.lateSmoothing[0] + t * (v.lateSmoothing[1] - v.lateSmoothing[0]);
    return k;
}

void designFirstStack (const AmpVoicing& v, const KnobSettings& k, WaveNetStack& s1)
{
    // Stack 1. Residual channels: 1 the input, smoothed ahead of the first
    // stage and delayed to line up with 2, its triangular low-pass; 3 the
    // first stage.
    for (int channel : { 1, 2 })
        s1.rechannel[channel][0] = 1.0f;
    for (int l = 0; l < v.bassCutLayers; ++l)
    {
        if (l == 0)
            smoothInPlace (s1.layers[l], 0, 1);
        else if (l < v.inputSmoothing)
            smoothPartlyInPlace (s1.layers[l], 0, 1, k.lateSmoothing);
        else
            delayInPlace (s1.layers[l], 0, 1);
        smoothInPlace (s1.layers[l], 1, 2);
    }
    addStage (s1.layers[v.bassCutLayers], 0, { { 1, 1.0 }, { 2, -k.bassCut } }, k.drive1, preampShape (v.stage1Bias), 3);
}

void designSecondStack (const AmpVoicing& v, const KnobSettings& k, WaveNetStack& s2)
{
    // Stack 2. Residual channels: 0 treble band source, 1 lows, 2 lows + mids,
    // 3 the second stage.
    for (int channel : { 0, 1, 2 })
        s2.rechannel[channel][3] = 1.0f;
    for (int l = 0; l < 5; ++l)
    {
        if (l < 2)
            smoothInPlace (s2.layers[l], 0, 0);
        else if (l < v.trebleSmoothing)
            smoothPartlyInPlace (s2.layers[l], 0, 0, k.lateSmoothing);
        else
            delayInPlace (s2.layers[l], 0, 0);
        smoothInPlace (s2.layers[l], 1, 1);
        if (l < 4)
            smoothInPlace (s2.layers[l], 2, 2);
        else
            delayInPlace (s2.layers[l], 2, 2);
    }

    // The second stage works on the tone stack's output: the treble cut
    // between the stages keeps what it folds back small.
    const double bass = v.bassLevel, mid = v.midLevel, treble = v.trebleLevel;
    const Taps toneStack = { { 1, bass - mid }, { 2, mid - treble }, { 0, treble } };
    addStage (s2.layers[5], 0, toneStack, k.drive2, preampShape (v.stage2Bias), 3);
}

void designPowerStage (const AmpVoicing& v, double outputGain, WaveNetStack& s2)
{
    // Power stage: z channels 4-7 are written by this layer only, so their
    // head rows carry exactly its activations.
    const auto powerShape = balancedAtSaturation (
        { { 1.0, v.powerBias, 1.0 }, { 0.5, 0.0, 0.7 }, { 2.0, 0.0, 0.15 }, { 0.25, 0.0, 0.5 } }, 1);
    double smallSignalGain = 0.0;
    for (const auto& c : powerShape)
        smallSignalGain += c.weight * c.drive * sech2 (c.bias);
    auto& powerLayer = s2.layers[6];
    double headBias = 0.0;
    for (size_t k = 0; k < powerShape.size(); ++k)
    {
        const int z = 4 + static_cast<int> (k);
        powerLayer.taps[2][z][3] += static_cast<float> (powerShape[k].drive * v.powerDrive);
        powerLayer.convBias[z] = static_cast<float> (powerShape[k].bias);
        const double headWeight = outputGain * powerShape[k].weight / smallSignalGain / factoryHeadScale;
        s2.head[0][z] = static_cast<float> (headWeight);
        headBias -= headWeight * std::tanh (powerShape[k].bias);
    }
    s2.headBiasValues[0] = static_cast<float> (headBias);
}

} // namespace

WaveNetWeights designAmp (const AmpVoicing& v, double gainSetting, double outputGain)
{
    WaveNetWeights w;
    const KnobSettings k = settingsAt (v, gainSetting);
    designFirstStack (v, k, w.stacks[0]);
    designSecondStack (v, k, w.stacks[1]);
    designPowerStage (v, outputGain, w.stacks[1]);
    return w;
}

} // namespace ampdesign
