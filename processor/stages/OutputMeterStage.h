#pragma once

#include "processor/stages/AudioSlice.h"
#include "processor/stages/LevelMeter.h"

#include <atomic>

// The last stage: the output meter over channel 0. Audio thread, after prepare().
class OutputMeterStage
{
public:
    explicit OutputMeterStage (std::atomic<float>& outputLevelDb);

    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

private:
    LevelMeter outputMeter;
};
