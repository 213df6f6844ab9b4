#pragma once

#include "processor/BlockParameters.h"

// One slice of a host block, as it passes the stages of the audio path: the
// host's channels, processed in place, and the mono work blocks between the
// input and the cabinet. Lives on the audio thread for one slice.
struct AudioSlice
{
    float* channels[2]; // channel 1 only with two channels
    int numChannels; // 1 or 2
    int numFrames; // at most SignalChainConstants::maxBlockSize
    BlockParameters& parameters; // the cross-fade clears ampSmooth when it ends

    double* monoInput; // block A
    double* modelOutput; // block B
    double* fadingOutput; // block C

    // Set by the gate detection: whether the gate runs, and what the model
    // reads (block A, or the trigger's copy of it).
    bool gateOn = false;
    double* modelInput = nullptr;
};

// A NaN or infinite sample would stay for good in every recursive state it
// reaches (bands, reverb combs, gate detector, cross-fade low-pass), so a
// slice that holds one is silenced as a whole. Returns whether it was.
bool silenceUnlessFinite (AudioSlice& slice);
