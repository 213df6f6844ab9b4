#pragma once

#include "processor/stages/AudioSlice.h"

#include <array>
#include <atomic>

// The fade-in after an applied preset: while fadeInRequested is set, the
// output rises linearly from silence over 0.5 s, then the stage clears the
// request. Audio thread, after prepare(); the preset strip sets the request.
class FadeInStage
{
public:
    // fadeInRequested outlives the stage.
    explicit FadeInStage (std::atomic<bool>& fadeInRequested);

    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

    unsigned int fadeInLength = 0; // [audio-only] samples

private:
    std::atomic<bool>& fadeInRequested;
    std::array<unsigned int, 2> fadeInPositions { 0, 0 };
};
