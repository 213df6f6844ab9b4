#include "processor/CrossfadeEnd.h"

namespace
{
// Short against the 0.2 s fade, so that a host sees "amp smooth" fall soon
// after the fade has ended.
constexpr int pollIntervalMs = 10;
} // namespace

CrossfadeEnd::CrossfadeEnd (juce::RangedAudioParameter& parameter)
    : ampSmooth (parameter)
{
    startTimer (pollIntervalMs);
}

CrossfadeEnd::~CrossfadeEnd()
{
    stopTimer();
}

void CrossfadeEnd::clearMarkedEnd()
{
    if (! ended.load())
        return;

    // The parameter first: until the mark goes, the audio thread ignores the
    // parameter's old value anyway.
    ampSmooth.setValueNotifyingHost (0.0f);
    ended.store (false);
}
