/*
 * Checks the sample buffer that dsp::History keeps for past input. HistoryProbe gives
 * processFrames a body that only sizes the outputs, and it makes the protected members public. The
 * tests can then set historyRequiredLength and historyIndex directly, and watch how
 * ensureHistoryCapacity sizes and clears the buffer, how shiftHistoryToFront moves the needed past
 * to the start, and how advanceHistory moves the index.
 */
#include "dsp/History.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

class HistoryProbe : public dsp::History
{
public:
    double** processFrames (double**, size_t numChannels, size_t numFrames) override
    {
        sizeOutputs (numChannels, numFrames);
        return outputPointerArray();
    }

    using History::advanceHistory;
    using History::ensureHistoryCapacity;
    using History::history;
    using History::historyIndex;
    using History::historyRequiredLength;
    using History::shiftHistoryToFront;
};

bool allZero (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float sample) { return sample == 0.0f; });
}

TEST (History, startsEmpty)
{
    HistoryProbe probe;
    EXPECT_TRUE (probe.history.empty());
    EXPECT_EQ (probe.historyRequiredLength, 0u);
    EXPECT_EQ (probe.historyIndex, 0u);
}

TEST (History, growsToTheRequiredPastAndTenBlocksAndForgetsThePast)
{
    HistoryProbe probe;
    probe.historyRequiredLength = 8191;

    // The size is the required past plus ten blocks: 8191 + 10 × 512 = 13311. The index starts
    // right after the required past, on zeroed samples.
    probe.ensureHistoryCapacity (512);
    EXPECT_EQ (probe.history.size(), 13311u);
    EXPECT_EQ (probe.historyIndex, 8191u);
    EXPECT_TRUE (allZero (probe.history));

    // A marked sample and a moved index show that a smaller block leaves both the contents and the
    // index alone.
    probe.history[100] = 1.0f;
    probe.historyIndex = 9000;
    probe.ensureHistoryCapacity (300);
    EXPECT_EQ (probe.history.size(), 13311u) << "a shorter block needs no growth";
    EXPECT_EQ (probe.historyIndex, 9000u);
    EXPECT_EQ (probe.history[100], 1.0f);

    // Growth to 8191 + 10 × 10000 = 108191 zero-fills the whole buffer and resets the index to the
    // required past, so the marked sample at 100 is gone.
    probe.ensureHistoryCapacity (10000);
    EXPECT_EQ (probe.history.size(), 108191u);
    EXPECT_EQ (probe.historyIndex, 8191u);
    EXPECT_TRUE (allZero (probe.history));
}

TEST (History, shiftMovesTheRequiredPastToTheFront)
{
    HistoryProbe probe;
    probe.historyRequiredLength = 3;
    // With a required past of 3 and a block of 4, the buffer is 3 + 40 = 43 long. Filling it with
    // each sample's own index makes every move visible.
    probe.ensureHistoryCapacity (4);
    for (size_t i = 0; i < probe.history.size(); ++i)
        probe.history[i] = static_cast<float> (i);
    probe.historyIndex = 10;

    // The three samples just before index 10 (7, 8, 9) go to the front, and the index lands right
    // after them.
    probe.shiftHistoryToFront();

    EXPECT_EQ (probe.historyIndex, 3u);
    EXPECT_EQ (probe.history[0], 7.0f);
    EXPECT_EQ (probe.history[1], 8.0f);
    EXPECT_EQ (probe.history[2], 9.0f);
}

TEST (History, overlappingShiftCopiesForward)
{
    HistoryProbe probe;
    probe.historyRequiredLength = 5;
    probe.ensureHistoryCapacity (1);
    for (size_t i = 0; i < probe.history.size(); ++i)
        probe.history[i] = static_cast<float> (i);
    probe.historyIndex = 7; // source 2..6 overlaps target 0..4

    probe.shiftHistoryToFront();

    // Only the first five places change, to 2…6, and the rest keep their old values. Getting 2…6
    // correct despite the overlap shows the copy runs front to back.
    EXPECT_EQ (probe.history, std::vector<float> ({ 2, 3, 4, 5, 6, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }));
    EXPECT_EQ (probe.historyIndex, 5u);
}

TEST (History, advanceMovesTheIndexByTheBlock)
{
    HistoryProbe probe;
    // With no required past the index starts at 0 in a 640-sample buffer, so 64 + 10 stays below
    // the end and simply adds up to 74.
    probe.ensureHistoryCapacity (64);
    probe.advanceHistory (64);
    probe.advanceHistory (10);
    EXPECT_EQ (probe.historyIndex, 74u);
}

} // namespace
