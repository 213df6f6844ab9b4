/*
 * Exercises the output buffers of dsp::DSP through NumberingProcessor, a subclass that ignores its
 * input, sizes its outputs through sizeOutputs and fills them with values that reveal each
 * sample's channel and frame. The parameterised tests run two blocks of different shapes and check
 * that outputs, the pointer array and its count follow the second shape. The single tests check
 * that an unchanged or grown shape keeps earlier samples and that zero channels leave empty
 * outputs. A last test deletes a subclass through a base pointer.
 */
#include "dsp/DSP.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{

// Writes channel c, frame i as 1000 c + i + 1, so every output sample is known.
class NumberingProcessor : public dsp::DSP
{
public:
    double** processFrames (double**, size_t numChannels, size_t numFrames) override
    {
        // Must come before the writes, because it sizes outputs and refreshes the pointer array
        // that outputPointerArray returns.
        sizeOutputs (numChannels, numFrames);
        for (size_t c = 0; c < numChannels; ++c)
            for (size_t i = 0; i < numFrames; ++i)
                outputs[c][i] = 1000.0 * static_cast<double> (c) + static_cast<double> (i) + 1.0;
        return outputPointerArray();
    }

    using DSP::mOutputPointers;
    using DSP::outputPointerCount;
    using DSP::outputs;
};

struct Shape
{
    size_t channels;
    size_t frames;
};

struct ReshapeCase
{
    const char* name;
    Shape first;
    Shape second;
    // When true, the second block must reuse the first pointer array. Only cases with an unchanged
    // channel count set it; the others leave the array's address unchecked.
    bool keepsPointerArray;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo (const ReshapeCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class BlockReshape : public ::testing::TestWithParam<ReshapeCase>
{
};

TEST_P (BlockReshape, outputsTakeTheNewShapeAndPointersFollowThem)
{
    const ReshapeCase& reshape = GetParam();
    NumberingProcessor processor;
    // processFrames never reads its input, so null is passed.
    processor.processFrames (nullptr, reshape.first.channels, reshape.first.frames);
    double** const firstArray = processor.mOutputPointers;

    double** returned = processor.processFrames (nullptr, reshape.second.channels, reshape.second.frames);

    EXPECT_EQ (returned, processor.mOutputPointers);
    if (reshape.keepsPointerArray)
        EXPECT_EQ (processor.mOutputPointers, firstArray);
    EXPECT_EQ (processor.outputPointerCount, reshape.second.channels);
    ASSERT_EQ (processor.outputs.size(), reshape.second.channels);
    for (size_t c = 0; c < reshape.second.channels; ++c)
    {
        ASSERT_EQ (processor.outputs[c].size(), reshape.second.frames);
        // Each pointer must address its channel vector's current storage, which resizing may have
        // moved.
        EXPECT_EQ (returned[c], processor.outputs[c].data());
        for (size_t i = 0; i < reshape.second.frames; ++i)
            ASSERT_EQ (returned[c][i], 1000.0 * static_cast<double> (c) + static_cast<double> (i) + 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P (
    DSP, BlockReshape,
    ::testing::Values (ReshapeCase { "sameShape", { 2, 128 }, { 2, 128 }, true },
                       ReshapeCase { "fewerFrames", { 2, 128 }, { 2, 64 }, true },
                       ReshapeCase { "moreFrames", { 2, 64 }, { 2, 4096 }, true },
                       ReshapeCase { "fewerChannels", { 2, 128 }, { 1, 128 }, false },
                       ReshapeCase { "moreChannels", { 1, 64 }, { 3, 32 }, false },
                       ReshapeCase { "noChannels", { 2, 128 }, { 0, 128 }, false },
                       ReshapeCase { "channelsAfterNone", { 0, 16 }, { 2, 16 }, false }),
    [] (const ::testing::TestParamInfo<ReshapeCase>& info) { return std::string (info.param.name); });

TEST (DSP, unchangedShapeKeepsLastBlockSamples)
{
    NumberingProcessor processor;
    processor.processFrames (nullptr, 2, 8);
    processor.outputs[1][3] = -5.0;
    // The shape matches the last block, so sizeOutputs must leave the -5.0 written above in place.
    processor.sizeOutputs (2, 8);
    EXPECT_EQ (processor.outputs[1][3], -5.0);
}

TEST (DSP, longerChannelsKeepTheirFrontAndGrowWithZeros)
{
    NumberingProcessor processor;
    processor.processFrames (nullptr, 2, 4);
    processor.sizeOutputs (2, 6);
    for (const auto& channel : processor.outputs)
    {
        ASSERT_EQ (channel.size(), 6u);
        EXPECT_EQ (channel[4], 0.0);
        EXPECT_EQ (channel[5], 0.0);
    }
    // Channel 1, frame 0 held 1000 × 1 + 0 + 1 = 1001 after the first block and must survive the
    // growth from 4 to 6 frames.
    EXPECT_EQ (processor.outputs[1][0], 1001.0);
}

TEST (DSP, firstBlockWithoutChannelsGivesEmptyOutputs)
{
    NumberingProcessor processor;
    processor.processFrames (nullptr, 0, 256);
    EXPECT_TRUE (processor.outputs.empty());
    EXPECT_EQ (processor.outputPointerCount, 0u);
}

TEST (DSP, subclassIsDeletedThroughBasePointer)
{
    dsp::DSP* processor = new NumberingProcessor;
    processor->processFrames (nullptr, 3, 100);
    delete processor; // leaks or double frees show under the sanitizers
}

} // namespace
