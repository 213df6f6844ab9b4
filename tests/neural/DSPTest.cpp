/*
 * Tests the neural::DSP base: its defaults, its pass-through processSamples, and how warmUp and
 * warmUpInBlocks drive the virtual processSamples and advance with silent input. RecordingModel
 * overrides both slots to log block sizes and inputs, and writes 1 to every output. Silent inputs
 * logged after the first frame therefore show that the base supplies fresh silence each time.
 */
#include "neural/DSP.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Records the calls the base makes through the virtual slots.
class RecordingModel : public neural::DSP
{
public:
    // Sets the base's warmUpSampleCount directly, since a DSP starts at 0.
    explicit RecordingModel (int32_t warmUpCount) : DSP (44100.0) { warmUpSampleCount = warmUpCount; }

    void processSamples (double* input, double* output, int32_t numFrames) override
    {
        processedBlocks.push_back (numFrames);
        for (int32_t i = 0; i < numFrames; ++i)
        {
            inputsSeen.push_back (input[i]);
            // Writes 1.0 so that, if the base fed an output back in as input, inputsSeen would
            // show 1s.
            output[i] = 1.0;
        }
    }
    void advance (int32_t numFrames) override { advancedBlocks.push_back (numFrames); }

    std::vector<int32_t> processedBlocks;
    std::vector<int32_t> advancedBlocks;
    std::vector<double> inputsSeen;
};
} // namespace

TEST (DSP, constructionLeavesNoLoudnessAndNoWarmUp)
{
    neural::DSP model (48000.0);
    EXPECT_FALSE (model.getHasLoudness());
    EXPECT_EQ (model.getLoudnessDb(), 0.0);
    EXPECT_EQ (model.getExpectedSampleRate(), 48000.0);
    EXPECT_EQ (model.getWarmUpSampleCount(), 0);

    model.setLoudnessDb (-14.5);
    EXPECT_TRUE (model.getHasLoudness());
    EXPECT_EQ (model.getLoudnessDb(), -14.5);
}

TEST (DSP, baseCopiesInputAndAdvanceChangesNothing)
{
    neural::DSP model (48000.0);
    std::vector<double> samples { 0.5, -0.25, 1.0 };
    std::vector<double> output (3, 9.0);
    // The base copies input to output, also when both point to the same buffer, and advance leaves
    // samples unchanged.
    model.processSamples (samples.data(), output.data(), 3);
    EXPECT_EQ (output, samples);
    model.processSamples (samples.data(), samples.data(), 3);
    model.advance (3);
    EXPECT_EQ (samples, (std::vector<double> { 0.5, -0.25, 1.0 }));
}

TEST (DSP, warmUpRunsSingleSilentFramesThroughTheVirtualSlots)
{
    RecordingModel model (5);
    model.warmUp();
    EXPECT_EQ (model.processedBlocks, std::vector<int32_t> (5, 1));
    EXPECT_EQ (model.advancedBlocks, std::vector<int32_t> (5, 1));
    EXPECT_EQ (model.inputsSeen, std::vector<double> (5, 0.0)); // each frame starts silent again
}

TEST (DSP, warmUpWithoutCountCallsNothing)
{
    // Zero and negative counts must both mean no calls at all.
    for (const int32_t count : { 0, -3 })
    {
        RecordingModel model (count);
        model.warmUp();
        model.warmUpInBlocks (256);
        EXPECT_TRUE (model.processedBlocks.empty()) << count;
        EXPECT_TRUE (model.advancedBlocks.empty()) << count;
    }
}

TEST (DSP, warmUpInBlocksRunsTheSameSilenceInBlocks)
{
    RecordingModel model (4093);
    model.warmUpInBlocks (1000);
    // 4093 frames in blocks of 1000: four full blocks then 93, each advanced by its own size.
    EXPECT_EQ (model.processedBlocks, (std::vector<int32_t> { 1000, 1000, 1000, 1000, 93 }));
    EXPECT_EQ (model.advancedBlocks, model.processedBlocks);
    EXPECT_EQ (model.inputsSeen, std::vector<double> (4093, 0.0));

    RecordingModel small (3);
    small.warmUpInBlocks (0); // a useless size still warms up, frame by frame
    EXPECT_EQ (small.processedBlocks, std::vector<int32_t> (3, 1));
}
