#pragma once

#include "dsp/DSP.h"

#include <cstddef>
#include <vector>

namespace dsp
{

// A block processor that keeps a float history of its first input channel,
// for processors that need past input samples in front of each block.
//
// Once a block has been taken in, history holds at least
// historyRequiredLength + 10 × (frames of that block) samples,
// historyRequiredLength <= historyIndex, and the historyRequiredLength samples
// in front of historyIndex are the most recent past input (zeros before any).
class History : public DSP
{
public:
    History();
    ~History() override;

    // Also grows the history for blocks of up to maxFrames frames; growing
    // clears past input.
    void reserveFrames (size_t numChannels, size_t maxFrames) override;

protected:
    // Grows the history to historyRequiredLength + 10 × numFrames samples when
    // it is shorter. Growing clears all of it, past input included, and
    // puts historyIndex at historyRequiredLength. Allocates only when it grows.
    void ensureHistoryCapacity (size_t numFrames);

    // Copies the historyRequiredLength samples in front of historyIndex to the
    // start and puts historyIndex behind them. The caller rewinds whenever
    // historyIndex + numFrames >= history.size(), so the last sample of the
    // history is never written before a rewind.
    void shiftHistoryToFront();

    // Called once a block's outputs have been computed from the history.
    void advanceHistory (size_t numFrames);

    std::vector<float> history;
    // Past samples a block needs in front of its first frame.
    size_t historyRequiredLength = 0;
    // Where the next block's first input sample goes.
    size_t historyIndex = 0;
};

} // namespace dsp
