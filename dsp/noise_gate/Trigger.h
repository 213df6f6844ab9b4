#pragma once

#include <unordered_set>
#include <vector>

#include "dsp/DSP.h"
#include "dsp/noise_gate/GatePhase.h"
#include "dsp/noise_gate/GateSettings.h"

namespace dsp::noise_gate
{

class Gain;

// The lowest smoothed power the level detector keeps: 10^-12 (-120 dB).
extern const double levelFloorPower;

// The noise gate's detector: measures the level of each channel it is given,
// runs a gate state machine per channel and computes a gain reduction in dB
// for every channel and frame, which it hands to every attached Gain. Its own
// output is an unchanged copy of its input.
//
// Set the sample rate (positive) and the settings before the first block;
// both may change between blocks and take effect at the next one without
// resetting any channel. A change of the channel count restarts every channel
// fully closed; a change of the frame count alone keeps every channel's state.
// An opening ramp toward 0 dB completes once it is within 0.001 dB of it: the
// reduction becomes exactly 0 and the channel is held open for holdTime.
// All in double precision. One thread at a time; a block of a size already
// seen allocates nothing.
class Trigger : public DSP
{
public:
    Trigger();
    ~Trigger() override;

    void applySettings (const GateSettings& newSettings);
    void setRate (double newSampleRate);

    // Not owned: the Gain must outlive every later processFrames() call.
    // Attaching the same Gain twice keeps one entry.
    void attachGain (Gain* gain);

    // Every channel held open, with no reduction, and its detector at the
    // smoothed power levelPowerNow: a gate switched on while a signal plays
    // starts where that signal is and closes only by its own release.
    // Channels that do not exist yet (no block, no reserveFrames()) are left
    // alone.
    void startOpen (double levelPowerNow) noexcept;

    // The detector's smoothing factor per sample for settings at sampleRate:
    // power = (1 - factor) x^2 + factor power.
    static double smoothingFactor (const GateSettings& settings, double sampleRate) noexcept;

    double** processFrames (double** inputs, size_t numChannels, size_t numFrames) override;
    void sizeOutputs (size_t numChannels, size_t numFrames) override;

private:
    // -ratio * (-120 - thresholdDb)^2, the deepest reduction the settings
    // allow, or 0 for a threshold at or below the detector floor.
    double maxReductionDb() const;

    GateSettings settings;
    std::vector<GatePhase> phase;
    std::vector<double> levelPower; // smoothed power per channel
    std::vector<std::vector<double>> reductionDb; // per channel, per frame of the last block
    std::vector<double> lastReductionDb; // the current reduction per channel
    double sampleRate = 0.0; // Hz
    std::vector<double> timeHeld; // seconds, per channel
    std::unordered_set<Gain*> attachedGains;
    // Set when sizeOutputs() restarts the channels: the next block closes them
    // at the depth of its own settings.
    bool channelsRestarted = false;
};

} // namespace dsp::noise_gate
