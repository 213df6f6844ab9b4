#include "processor/stages/FadeInStage.h"

#include "processor/SignalChainConstants.h"

FadeInStage::FadeInStage (std::atomic<bool>& requested) : fadeInRequested (requested) {}

void FadeInStage::prepare (double sampleRate, int)
{
    fadeInLength = (unsigned int) (sampleRate * SignalChainConstants::fadeInSeconds);
}

void FadeInStage::process (AudioSlice& slice)
{
    if (! fadeInRequested.load())
        return;

    // A request arriving during a fade continues it; both channels' positions
    // advance together, so both end on the same sample.
    for (int channel = 0; channel < slice.numChannels; ++channel)
    {
        auto* samples = slice.channels[channel];
        auto& position = fadeInPositions[(size_t) channel];
        for (int frame = 0; frame < slice.numFrames && position < fadeInLength; ++frame)
            samples[frame] *= (float) position++ / (float) fadeInLength;

        if (position >= fadeInLength)
        {
            position = 0;
            fadeInRequested.store (false);
        }
    }
}
