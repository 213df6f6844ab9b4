#include "dsp/History.h"

#include <algorithm>

namespace dsp
{

History::History() = default;

History::~History() = default;

void History::reserveFrames (size_t numChannels, size_t maxFrames)
{
    DSP::reserveFrames (numChannels, maxFrames);
    ensureHistoryCapacity (maxFrames);
}

void History::ensureHistoryCapacity (size_t numFrames)
{
    // The past the taps need plus ten blocks, so that the rewind copy is
    // needed only about once every ten blocks; a short response keeps a short
    // history.
    const size_t needed = historyRequiredLength + 10 * numFrames;
    if (history.size() >= needed)
        return;
    history.assign (needed, 0.0f);
    historyIndex = historyRequiredLength;
}

void History::shiftHistoryToFront()
{
    // The source never starts before the target, so a forward copy is safe
    // even when the ranges overlap.
    const size_t sourceStart = historyIndex - historyRequiredLength;
    std::copy (history.begin() + static_cast<std::ptrdiff_t> (sourceStart),
               history.begin() + static_cast<std::ptrdiff_t> (historyIndex), history.begin());
    historyIndex = historyRequiredLength;
}

void History::advanceHistory (size_t numFrames)
{
    historyIndex += numFrames;
}

} // namespace dsp
