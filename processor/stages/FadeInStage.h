#pragma once

#include "processor/stages/AudioSlice.h"

#include <atomic>

// The fade-in after an applied preset or a restored state: while
// fadeInRequested is set, the sound that played fades out over 10 ms, then the
// output rises linearly from silence over 0.5 s, and the stage clears the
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
    unsigned int fadeOutLength = 1; // samples
    bool fadingOut = true; // a new request starts by fading out
    unsigned int fadeOutPosition = 0;
    unsigned int fadeInPosition = 0;
};
