#include "AmpDesigner.h"

#include "StateChain.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace ampdesign
{

namespace
{

// Stack 1: the prefilter's chain fills layers 0 … 7, the first stage is
// layer 8, the second layer 9.
constexpr int prefilterLayers = 8;
constexpr int firstStageLayer = 8;
constexpr int secondStageLayer = 9;
// The first stage runs once per frame of the smoother between the stages.
constexpr int interstageTaps = 8;
// Stack 1 channels: from 0 the input, the prefilter's states and the
// prefilter's output delayed by 1 … 7 frames; then the smoothed first stage
// and the second stage.
constexpr int interstageChannel = 14;
constexpr int secondStageChannel = 15;
// Stack 2: the second stage, the output filter's states after it, and the z
// row that alone feeds the final head.
constexpr int postLayers = 9; // the chain; layer 9 adds its last term as it emits
constexpr int directChannel = 0;
constexpr int firstPostChannel = 1;
constexpr int emittingRow = 7;
// The emitting layer keeps its tanh well inside the linear range: its error
// is the output's.
constexpr double emittingLimit = 0.005;

double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

double sech2 (double x)
{
    const double t = std::tanh (x);
    return 1.0 - t * t;
}

struct ClipChannel
{
    double drive, bias, weight;
};

// Sets the bias of shape[balancing] so that sum of weight x tanh(bias) is 0:
// a stage driven into full saturation then swings between rails whose mean is
// its rest level, so hard playing does not shift the next stage's bias. Below
// full saturation the channels' different drives keep the curve asymmetric.
std::vector<ClipChannel> balancedAtSaturation (std::vector<ClipChannel> shape, size_t balancing)
{
    double others = 0.0;
    for (size_t k = 0; k < shape.size(); ++k)
        if (k != balancing)
            others += shape[k].weight * std::tanh (shape[k].bias);
    shape[balancing].bias = -std::atanh (others / shape[balancing].weight);
    return shape;
}

// A hard channel with the stage's bias and a soft, oppositely biased one: a
// rounded knee whose asymmetry follows the bias. The weights are normalised
// to a small-signal gain of 1.
std::vector<ClipChannel> stageShape (double bias)
{
    auto shape = balancedAtSaturation ({ { 1.0, bias, 1.0 }, { 0.4, 0.0, 0.8 } }, 1);
    double smallSignalGain = 0.0;
    for (const auto& c : shape)
        smallSignalGain += c.weight * c.drive * sech2 (c.bias);
    for (auto& c : shape)
        c.weight /= smallSignalGain;
    return shape;
}

// The largest magnitude a stage's output reaches.
double stageBound (const std::vector<ClipChannel>& shape)
{
    double bound = 0.0;
    for (const auto& c : shape)
        bound += std::abs (c.weight) * (1.0 + std::abs (std::tanh (c.bias)));
    return bound;
}

// What the gain knob sets.
struct KnobSettings
{
    double drive1, drive2, bassCut, inputTrebleCutHz, interstageOrder, outputTrebleCutHz;
};

KnobSettings settingsAt (const AmpVoicing& v, double gainSetting)
{
    const double t = (gainSetting - 1.0) / 9.0;
    auto linear = [t] (const double (&pair)[2]) { return pair[0] + t * (pair[1] - pair[0]); };
    auto octaves = [t] (const double (&pair)[2]) { return pair[0] * std::pow (pair[1] / pair[0], t); };
    auto bent = [gainSetting] (const double (&triple)[3]) {
        return gainSetting <= 5.5 ? triple[0] + (gainSetting - 1.0) / 4.5 * (triple[1] - triple[0])
                                  : triple[1] + (gainSetting - 5.5) / 4.5 * (triple[2] - triple[1]);
    };
    KnobSettings k;
    k.drive1 = dbToGain (bent (v.stage1DriveDb));
    k.drive2 = dbToGain (linear (v.stage2DriveDb));
    k.bassCut = linear (v.bassCut);
    // The Miller capacitance of a stage grows with its gain, and so does the
    // treble it takes off.
    k.inputTrebleCutHz = octaves (v.inputTrebleCutHz);
    k.interstageOrder = linear (v.interstageSmoothing);
    k.outputTrebleCutHz = octaves (v.outputTrebleCutHz);
    return k;
}

// A peak (or a dip) of the given gain at centreHz.
StateSpaceFilter peak (double centreHz, double gainDb, double quality)
{
    const double a = std::pow (10.0, gainDb / 40.0);
    return analogueSection ({ 1.0, a / quality, 1.0 }, { 1.0, 1.0 / (a * quality), 1.0 }, centreHz);
}

// The lows taken down to a floor (a coupling capacitor and a partly bypassed
// cathode), then the treble cut ahead of the grid, which the Miller
// capacitance makes a first-order one.
StateSpaceFilter prefilter (const AmpVoicing& v, const KnobSettings& k)
{
    const double floor = std::sqrt (1.0 - k.bassCut);
    const auto bassCut = analogueSection ({ 1.0, std::sqrt (2.0) * floor, floor * floor }, { 1.0, std::sqrt (2.0), 1.0 }, v.bassCutHz);
    return withExactDcGain (cascade (bassCut, lowPass (k.inputTrebleCutHz)), prefilterLayers);
}

// After the second stage: the tone stack, the treble roll-off and the output
// transformer, which passes no DC.
StateSpaceFilter outputFilter (const AmpVoicing& v, const KnobSettings& k)
{
    // A resonant treble peak would ring against a cabinet's own presence
    // peak, and a click would come out at the ringing's second swing.
    const auto treble = analogueSection ({ 0.0, std::pow (10.0, v.trebleDb / 20.0), 1.0 }, { 0.0, 1.0, 1.0 }, v.trebleHz);
    const auto toneStack = cascade (peak (v.midHz, v.midDb, v.midQuality), treble);
    const auto filter = cascade (cascade (toneStack, lowPass (k.outputTrebleCutHz, 0.6)), highPass (v.outputLowCutHz));
    return withExactDcGain (filter, postLayers + 1);
}

// The binomial smoother (1 + z^-1)^order / 2^order, a fractional order
// blended from its neighbours; interstageTaps taps.
std::vector<double> interstageSmoother (double order)
{
    auto binomial = [] (int n) {
        std::vector<double> taps (interstageTaps, 0.0);
        taps[0] = 1.0;
        for (int i = 0; i < n; ++i)
        {
            for (int j = interstageTaps - 1; j > 0; --j)
                taps[j] = 0.5 * (taps[j] + taps[j - 1]);
            taps[0] *= 0.5;
        }
        return taps;
    };
    const int lower = static_cast<int> (std::floor (order));
    const double share = order - lower;
    const auto a = binomial (lower);
    const auto b = binomial (std::min (lower + 1, interstageTaps - 1));
    std::vector<double> taps (interstageTaps);
    for (int i = 0; i < interstageTaps; ++i)
        taps[i] = (1.0 - share) * a[i] + share * b[i];
    return taps;
}

// The prefilter with its output delayed by 1 … interstageTaps - 1 frames as
// more states, so that the first stage can run on each of those frames.
// States: the input itself, the prefilter's, then the delayed outputs.
struct DelayedPrefilter
{
    StateSpaceFilter states; // c and d unused
    std::vector<std::vector<double>> outputAtLag; // [lag][state]: the prefilter's output lag frames ago
};

DelayedPrefilter withDelayedOutputs (const StateSpaceFilter& f)
{
    const int n = 1 + f.order() + interstageTaps - 1;
    const int firstDelayed = 1 + f.order();
    DelayedPrefilter p;
    p.states.a = Matrix (static_cast<size_t> (n), std::vector<double> (static_cast<size_t> (n), 0.0));
    p.states.b.assign (static_cast<size_t> (n), 0.0);
    p.states.c.assign (static_cast<size_t> (n), 0.0);
    p.states.b[0] = 1.0;
    for (int i = 0; i < f.order(); ++i)
    {
        for (int j = 0; j < f.order(); ++j)
            p.states.a[1 + i][1 + j] = f.a[i][j];
        p.states.b[1 + i] = f.b[i];
    }
    // The first delayed state is last frame's output, c state + d input.
    p.states.a[firstDelayed][0] = f.d;
    for (int j = 0; j < f.order(); ++j)
        p.states.a[firstDelayed][1 + j] = f.c[j];
    for (int i = firstDelayed + 1; i < n; ++i)
        p.states.a[i][i - 1] = 1.0;

    std::vector<double> now (static_cast<size_t> (n), 0.0);
    now[0] = f.d;
    for (int j = 0; j < f.order(); ++j)
        now[1 + j] = f.c[j];
    p.outputAtLag.push_back (now);
    for (int lag = 1; lag < interstageTaps; ++lag)
    {
        std::vector<double> unit (static_cast<size_t> (n), 0.0);
        unit[static_cast<size_t> (firstDelayed + lag - 1)] = 1.0;
        p.outputAtLag.push_back (unit);
    }
    return p;
}

void designFirstStack (const AmpVoicing& v, const KnobSettings& k, WaveNetStack& s1)
{
    const auto delayed = withDelayedOutputs (prefilter (v, k));
    const int n = delayed.states.order();
    if (n > interstageChannel)
        throw std::logic_error ("the prefilter has more states than stack 1 has channels for");
    std::vector<int> channels, rows;
    for (int i = 0; i < n; ++i)
    {
        channels.push_back (i);
        rows.push_back (i);
        s1.rechannel[static_cast<size_t> (i)][0] = static_cast<float> (delayed.states.b[i]);
    }
    addStateChain (s1, delayed.states, channels, rows, prefilterLayers, 1.0);

    // The first stage on each of the last interstageTaps frames of the
    // prefilter's output, weighted by the smoother: the stage's output,
    // smoothed, without a frame of delay for the smoothing to wait on.
    const auto shape1 = stageShape (v.stage1Bias);
    const auto smoother = interstageSmoother (k.interstageOrder);
    auto& first = s1.layers[firstStageLayer];
    for (int lag = 0; lag < interstageTaps; ++lag)
        for (size_t c = 0; c < shape1.size(); ++c)
        {
            const int z = lag * static_cast<int> (shape1.size()) + static_cast<int> (c);
            for (int i = 0; i < n; ++i)
                first.taps[2][z][channels[i]] += static_cast<float> (shape1[c].drive * k.drive1 * delayed.outputAtLag[lag][i]);
            first.convBias[z] = static_cast<float> (shape1[c].bias);
            first.outputMix[interstageChannel][z] += static_cast<float> (smoother[lag] * shape1[c].weight);
            first.outputBias[interstageChannel] -= static_cast<float> (smoother[lag] * shape1[c].weight * std::tanh (shape1[c].bias));
        }

    const auto shape2 = stageShape (v.stage2Bias);
    auto& second = s1.layers[secondStageLayer];
    for (size_t c = 0; c < shape2.size(); ++c)
    {
        const int z = static_cast<int> (c);
        second.taps[2][z][interstageChannel] += static_cast<float> (shape2[c].drive * k.drive2);
        second.convBias[z] = static_cast<float> (shape2[c].bias);
        second.outputMix[secondStageChannel][z] += static_cast<float> (shape2[c].weight);
        second.outputBias[secondStageChannel] -= static_cast<float> (shape2[c].weight * std::tanh (shape2[c].bias));
    }
}

void designSecondStack (const AmpVoicing& v, const KnobSettings& k, double outputGain, WaveNetStack& s2)
{
    const auto filter = outputFilter (v, k);
    if (firstPostChannel + filter.order() > s2.channels || filter.order() > emittingRow)
        throw std::logic_error ("the output filter has more states than stack 2 has channels for");
    const double inputBound = stageBound (stageShape (v.stage2Bias));
    s2.rechannel[directChannel][secondStageChannel] = 1.0f;
    std::vector<int> channels, rows;
    for (int i = 0; i < filter.order(); ++i)
    {
        channels.push_back (firstPostChannel + i);
        rows.push_back (i);
        s2.rechannel[static_cast<size_t> (firstPostChannel + i)][secondStageChannel] = static_cast<float> (filter.b[i]);
    }
    addStateChain (s2, filter, channels, rows, postLayers, inputBound);

    // The last layer adds the chain's last term, c a^512 state[t - 512], as
    // it emits c state + d in through its own z row.
    double reach = 0.0;
    for (double h : impulseResponse (filter, postLayers + 1, 1 << (postLayers + 1)))
        reach += std::abs (h) * inputBound;
    const double epsilon = emittingLimit / reach;
    const auto lastTerm = multiply (Matrix { filter.c }, power (filter.a, 1L << postLayers))[0];
    auto& emitting = s2.layers[postLayers];
    emitting.taps[2][emittingRow][directChannel] = static_cast<float> (epsilon * filter.d);
    for (int i = 0; i < filter.order(); ++i)
    {
        emitting.taps[2][emittingRow][channels[i]] = static_cast<float> (epsilon * filter.c[i]);
        emitting.taps[1][emittingRow][channels[i]] = static_cast<float> (epsilon * lastTerm[i]);
    }
    s2.head[0][emittingRow] = static_cast<float> (outputGain / epsilon / factoryHeadScale);
}

} // namespace

WaveNetWeights designAmp (const AmpVoicing& v, double gainSetting, double outputGain)
{
    WaveNetWeights w;
    const KnobSettings k = settingsAt (v, gainSetting);
    designFirstStack (v, k, w.stacks[0]);
    designSecondStack (v, k, outputGain, w.stacks[1]);
    return w;
}

} // namespace ampdesign
