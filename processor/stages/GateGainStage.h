#pragma once

#include "dsp/noise_gate/Gain.h"
#include "processor/stages/AudioSlice.h"
#include "processor/stages/GateDetectionStage.h"

// The noise gate's gain reduction on block B, the model's output, while the
// gate runs; then block B goes, as floats, to every host channel. Audio
// thread, after prepare().
class GateGainStage
{
public:
    // Attaches itself to the detection, which drives its reduction.
    explicit GateGainStage (GateDetectionStage& detection);

    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

private:
    dsp::noise_gate::Gain gateGain;
};
