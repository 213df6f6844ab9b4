#include "dsp/noise_gate/Trigger.h"

#include <algorithm>
#include <cmath>

#include "dsp/noise_gate/Gain.h"

namespace dsp::noise_gate
{

const double levelFloorPower = std::pow (10.0, -12.0);

namespace
{

// The clamp keeps the detector finite for any finite input: +30 dB.
constexpr double levelCeilingPower = 1000.0;

// An opening ramp covers half the remaining distance per sample, so on its own
// it only approaches 0 dB, ever more slowly and through subnormal numbers,
// and never reaches the hold phase. Once a ramp toward 0 dB is closer than
// this, it completes: the reduction becomes exactly 0 and the channel is held
// open. 0.001 dB is a gain of 0.99977, far below anything audible.
constexpr double openingCompletionDb = 0.001;

// What a block's samples share: the detector's smoothing and the ramps' steps
// per sample, in dB.
struct BlockSteps
{
    double alpha;
    double maxReduction;
    double openStep;
    double closeStep;
    double dt; // seconds per sample
};

BlockSteps blockSteps (const GateSettings& settings, double fs, double maxReduction)
{
    BlockSteps steps;
    steps.alpha = Trigger::smoothingFactor (settings, fs);
    steps.maxReduction = maxReduction;
    steps.openStep = (-maxReduction / settings.openTime) * (1.0 / fs);
    steps.closeStep = (maxReduction / settings.closeTime) * (1.0 / fs);
    steps.dt = 1.0 / fs;
    return steps;
}

// One channel's gate as the samples move it.
struct ChannelGate
{
    GatePhase phase;
    double power; // smoothed
    double last; // reduction, dB
    double held; // seconds below the threshold while held open
};

// The smoothed power after sample x, kept within the detector's range, in dB.
double detectLevelDb (ChannelGate& gate, double x, double alpha)
{
    gate.power = (1.0 - alpha) * (x * x) + alpha * gate.power;
    if (gate.power > levelCeilingPower)
        gate.power = levelCeilingPower;
    else if (gate.power < levelFloorPower)
        gate.power = levelFloorPower;
    return 10.0 * std::log10 (gate.power);
}

// Held open: no reduction, until the level has stayed below the threshold for
// the hold time.
void holdOpen (ChannelGate& gate, double levelDb, const GateSettings& settings, double dt)
{
    gate.last = 0.0;
    if (settings.thresholdDb > levelDb)
    {
        gate.held += dt;
        if (gate.held >= settings.holdTime)
            gate.phase = GatePhase::Ramping;
    }
    else
    {
        gate.held = 0.0;
    }
}

// Ramping: half the way to the level's target reduction per sample, at most
// one opening or closing step; a completed opening holds the gate open.
void rampTowardTarget (ChannelGate& gate, double levelDb, const GateSettings& settings, const BlockSteps& steps)
{
    const double below = levelDb - settings.thresholdDb;
    const double target = settings.thresholdDb > levelDb ? -settings.ratio * below * below : 0.0;
    const double halfway = 0.5 * (target - gate.last);
    if (target > gate.last)
    {
        gate.last += std::min (halfway, steps.openStep);
        if (gate.last >= 0.0 || (target == 0.0 && gate.last > -openingCompletionDb))
        {
            gate.last = 0.0;
            gate.phase = GatePhase::HeldOpen;
            gate.held = 0.0;
        }
    }
    else if (target < gate.last)
    {
        gate.last += std::max (halfway, steps.closeStep);
        if (gate.last < steps.maxReduction)
            gate.last = steps.maxReduction;
    }
}

} // namespace

Trigger::Trigger() = default;

Trigger::~Trigger() = default;

void Trigger::applySettings (const GateSettings& newSettings)
{
    settings = newSettings;
}

void Trigger::setRate (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void Trigger::attachGain (Gain* gain)
{
    attachedGains.insert (gain);
}

double Trigger::smoothingFactor (const GateSettings& settings, double fs) noexcept
{
    return std::pow (0.5, 1.0 / (fs * settings.time));
}

void Trigger::startOpen (double levelPowerNow) noexcept
{
    const auto power = std::clamp (levelPowerNow, levelFloorPower, levelCeilingPower);
    std::fill (phase.begin(), phase.end(), GatePhase::HeldOpen);
    std::fill (levelPower.begin(), levelPower.end(), power);
    std::fill (lastReductionDb.begin(), lastReductionDb.end(), 0.0);
    std::fill (timeHeld.begin(), timeHeld.end(), 0.0);
    channelsRestarted = false;
}

double Trigger::maxReductionDb() const
{
    if (settings.thresholdDb > -120.0)
    {
        const double span = -120.0 - settings.thresholdDb;
        return -settings.ratio * span * span;
    }
    return 0.0;
}

void Trigger::sizeOutputs (size_t numChannels, size_t numFrames)
{
    const size_t previousChannels = outputs.size();
    const size_t previousFrames = previousChannels > 0 ? outputs[0].size() : 0;
    DSP::sizeOutputs (numChannels, numFrames);
    if (numChannels == previousChannels && numFrames == previousFrames)
        return;

    const double closed = maxReductionDb();
    if (numChannels != previousChannels)
    {
        reductionDb.resize (numChannels);
        phase.assign (numChannels, GatePhase::Ramping);
        levelPower.assign (numChannels, levelFloorPower);
        lastReductionDb.assign (numChannels, closed);
        timeHeld.assign (numChannels, 0.0);
        channelsRestarted = true;
    }
    for (auto& channel : reductionDb)
        channel.assign (numFrames, closed);
}

double** Trigger::processFrames (double** inputs, size_t numChannels, size_t numFrames)
{
    sizeOutputs (numChannels, numFrames);

    const double maxReduction = maxReductionDb();
    const BlockSteps steps = blockSteps (settings, sampleRate, maxReduction);
    if (channelsRestarted)
    {
        // Channels made ahead of their first block (reserveFrames) were closed
        // at the depth of the settings of that moment; the constructor's reach
        // -5400 dB, which kept the gate shut for a sixth of a second or more.
        std::fill (lastReductionDb.begin(), lastReductionDb.end(), maxReduction);
        channelsRestarted = false;
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const double* input = inputs[channel];
        double* reduction = reductionDb[channel].data();
        ChannelGate gate { phase[channel], levelPower[channel], lastReductionDb[channel], timeHeld[channel] };

        for (size_t frame = 0; frame < numFrames; ++frame)
        {
            const double levelDb = detectLevelDb (gate, input[frame], steps.alpha);
            if (gate.phase == GatePhase::HeldOpen)
                holdOpen (gate, levelDb, settings, steps.dt);
            else
                rampTowardTarget (gate, levelDb, settings, steps);
            reduction[frame] = gate.last;
        }

        phase[channel] = gate.phase;
        levelPower[channel] = gate.power;
        lastReductionDb[channel] = gate.last;
        timeHeld[channel] = gate.held;
    }

    for (Gain* gain : attachedGains)
        gain->reductionDb = reductionDb;

    for (size_t channel = 0; channel < numChannels; ++channel)
        std::copy (inputs[channel], inputs[channel] + numFrames, outputs[channel].begin());
    return outputPointerArray();
}

} // namespace dsp::noise_gate
