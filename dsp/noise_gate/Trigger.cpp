#include "dsp/noise_gate/Trigger.h"

#include <algorithm>
#include <cmath>

#include "dsp/noise_gate/Gain.h"

namespace dsp::noise_gate
{

const double levelFloorPower = std::pow(10.0, -12.0);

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

} // namespace

Trigger::Trigger() = default;

Trigger::~Trigger() = default;

void Trigger::applySettings(const GateSettings& newSettings)
{
    settings = newSettings;
}

void Trigger::setRate(double newSampleRate)
{
    sampleRate = newSampleRate;
}

void Trigger::attachGain(Gain* gain)
{
    attachedGains.insert(gain);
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

void Trigger::sizeOutputs(size_t numChannels, size_t numFrames)
{
    const size_t previousChannels = outputs.size();
    const size_t previousFrames = previousChannels > 0 ? outputs[0].size() : 0;
    DSP::sizeOutputs(numChannels, numFrames);
    if (numChannels == previousChannels && numFrames == previousFrames)
        return;

    const double closed = maxReductionDb();
    if (numChannels != previousChannels)
    {
        reductionDb.resize(numChannels);
        phase.assign(numChannels, GatePhase::Ramping);
        levelPower.assign(numChannels, levelFloorPower);
        lastReductionDb.assign(numChannels, closed);
        timeHeld.assign(numChannels, 0.0);
    }
    for (auto& channel : reductionDb)
        channel.assign(numFrames, closed);
}

double** Trigger::processFrames(double** inputs, size_t numChannels, size_t numFrames)
{
    sizeOutputs(numChannels, numFrames);

    const double fs = sampleRate;
    const double alpha = std::pow(0.5, 1.0 / (fs * settings.time));
    const double maxReduction = maxReductionDb();
    const double openStep = (-maxReduction / settings.openTime) * (1.0 / fs);
    const double closeStep = (maxReduction / settings.closeTime) * (1.0 / fs);
    const double dt = 1.0 / fs;

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        const double* input = inputs[channel];
        double* reduction = reductionDb[channel].data();
        GatePhase channelPhase = phase[channel];
        double power = levelPower[channel];
        double last = lastReductionDb[channel];
        double held = timeHeld[channel];

        for (size_t frame = 0; frame < numFrames; ++frame)
        {
            const double x = input[frame];
            power = (1.0 - alpha) * (x * x) + alpha * power;
            if (power > levelCeilingPower)
                power = levelCeilingPower;
            else if (power < levelFloorPower)
                power = levelFloorPower;
            const double levelDb = 10.0 * std::log10(power);

            if (channelPhase == GatePhase::HeldOpen)
            {
                last = 0.0;
                if (settings.thresholdDb > levelDb)
                {
                    held += dt;
                    if (held >= settings.holdTime)
                        channelPhase = GatePhase::Ramping;
                }
                else
                {
                    held = 0.0;
                }
            }
            else
            {
                const double below = levelDb - settings.thresholdDb;
                const double target = settings.thresholdDb > levelDb ? -settings.ratio * below * below : 0.0;
                const double halfway = 0.5 * (target - last);
                if (target > last)
                {
                    last += std::min(halfway, openStep);
                    if (last >= 0.0 || (target == 0.0 && last > -openingCompletionDb))
                    {
                        last = 0.0;
                        channelPhase = GatePhase::HeldOpen;
                        held = 0.0;
                    }
                }
                else if (target < last)
                {
                    last += std::max(halfway, closeStep);
                    if (last < maxReduction)
                        last = maxReduction;
                }
            }
            reduction[frame] = last;
        }

        phase[channel] = channelPhase;
        levelPower[channel] = power;
        lastReductionDb[channel] = last;
        timeHeld[channel] = held;
    }

    for (Gain* gain : attachedGains)
        gain->reductionDb = reductionDb;

    for (size_t channel = 0; channel < numChannels; ++channel)
        std::copy(inputs[channel], inputs[channel] + numFrames, outputs[channel].begin());
    return outputPointerArray();
}

} // namespace dsp::noise_gate
