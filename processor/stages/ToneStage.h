#pragma once

#include "dsp/PeakingBand.h"
#include "processor/stages/AudioSlice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The six peaking bands on every channel: the tone bands at 140, 400 and
// 5750 Hz, whose gains follow toneBandGains over a 0.2 s ramp each, then the fixed bands at 120, 200 and 116 Hz. Audio thread, after
// prepare().
class ToneStage
{
public:
    // toneBandGains outlives the stage.
    explicit ToneStage (const std::array<std::atomic<float>, 3>& toneBandGains);

    // Retunes the tone bands for sampleRate; the fixed bands keep their 48000 Hz tuning.
    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

    // 140, 400, 5750 Hz (tone bands), then 120, 200, 116 Hz (fixed). [audio-only]
    std::array<dsp::PeakingBand, 6> toneBands {};

private:
    const std::array<std::atomic<float>, 3>& toneBandGains;
    // dB, one per tone band.
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 3> toneGainSmoothers {};
    // Until the first slice after prepare(): a new chain has nothing to ramp from.
    bool startsAtTarget = true;
};
