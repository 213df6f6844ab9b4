/*
 * Measures channel 0 after every earlier stage, as a sum of squares per slice, and hands it to the
 * output meter.
 */
#include "processor/stages/OutputMeterStage.h"

OutputMeterStage::OutputMeterStage (std::atomic<float>& outputLevelDb) : outputMeter (outputLevelDb) {}

void OutputMeterStage::prepare (double sampleRate, int)
{
    outputMeter.prepare (sampleRate);
}

void OutputMeterStage::process (AudioSlice& slice)
{
    const auto* samples = slice.channels[0];
    double outputSquares = 0.0;
    for (int frame = 0; frame < slice.numFrames; ++frame)
        outputSquares += (double) (samples[frame] * samples[frame]);
    outputMeter.update (outputSquares, slice.numFrames);
}
