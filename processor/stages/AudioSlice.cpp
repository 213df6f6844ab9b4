#include "processor/stages/AudioSlice.h"

#include <algorithm>

namespace
{
// True when no sample is NaN or infinite: 0 × x is NaN exactly for those.
bool allFinite (const float* samples, int numFrames)
{
    float probe = 0.0f;
    for (int frame = 0; frame < numFrames; ++frame)
        probe += samples[frame] * 0.0f;
    return probe == 0.0f;
}
} // namespace

bool silenceUnlessFinite (AudioSlice& slice)
{
    for (int channel = 0; channel < slice.numChannels; ++channel)
    {
        if (allFinite (slice.channels[channel], slice.numFrames))
            continue;

        for (int clear = 0; clear < slice.numChannels; ++clear)
            std::fill (slice.channels[clear], slice.channels[clear] + slice.numFrames, 0.0f);
        return true;
    }
    return false;
}
