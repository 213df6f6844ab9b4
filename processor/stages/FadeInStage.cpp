#include "processor/stages/FadeInStage.h"

#include "processor/SignalChainConstants.h"

#include <algorithm>
#include <cmath>

FadeInStage::FadeInStage (std::atomic<bool>& requested) : fadeInRequested (requested) {}

void FadeInStage::prepare (double sampleRate, int)
{
    fadeInLength = (unsigned int) (sampleRate * SignalChainConstants::fadeInSeconds);
    fadeOutLength = std::max (1u, (unsigned int) (sampleRate * SignalChainConstants::presetFadeOutSeconds));
}

void FadeInStage::process (AudioSlice& slice)
{
    if (! fadeInRequested.load())
        return;

    // A request arriving during a fade continues it. One position for every
    // channel, so that both end on the same frame.
    for (int frame = 0; frame < slice.numFrames; ++frame)
    {
        float gain;
        if (fadingOut)
        {
            // Raised cosine: the old sound leaves without a corner.
            gain = (float) (0.5 + 0.5 * std::cos (3.141592653589793 * (double) fadeOutPosition / (double) fadeOutLength));
            if (++fadeOutPosition >= fadeOutLength)
            {
                fadingOut = false;
                fadeOutPosition = 0;
            }
        }
        else
        {
            if (fadeInPosition >= fadeInLength)
            {
                // Done: the next request starts with the old sound fading out.
                fadeInPosition = 0;
                fadingOut = true;
                fadeInRequested.store (false);
                return;
            }
            gain = (float) fadeInPosition++ / (float) fadeInLength;
        }
        for (int channel = 0; channel < slice.numChannels; ++channel)
            slice.channels[channel][frame] *= gain;
    }
}
