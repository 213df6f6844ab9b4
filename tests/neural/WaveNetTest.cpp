/*
 * Checks the WaveNet model's weight counting, exact construction errors and agreement with the
 * frame-by-frame ReferenceWaveNet. Its output must not change with the block split, the style of
 * warm-up, buffer aliasing, repeated runs before advance or shared chunk scratch. Helpers build
 * seeded weights and a noisy sine signal, and run a model in cycled block sizes with advance after
 * each. They also compute weight counts independently of the model, so mismatches can be provoked
 * on purpose.
 */
#include "neural/wavenet/WaveNet.h"

#include "ReferenceWaveNet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using neural::wavenet::LayerStackConfig;
using neural::wavenet::WaveNet;
using vexmire_test::ReferenceWaveNet;

const std::vector<int32_t> standardDilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };

// The configuration of every embedded amp model (13802 weights).
std::vector<LayerStackConfig> standardConfigs()
{
    // The second stack takes the first's 16 channels as its input, and the first's head size, 8,
    // as its channel count.
    return {
        { 1, 1, 8, 16, 3, standardDilations, "Tanh", false, false },
        { 16, 1, 1, 8, 3, standardDilations, "Tanh", false, true },
    };
}

std::vector<float> randomWeights (size_t count, unsigned seed, float range = 0.3f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-range, range);
    std::vector<float> weights (count);
    for (auto& weight : weights)
        weight = value (random);
    return weights;
}

// A sine at 0.031 rad per frame under a slow 0.0007 rad envelope, peaking at 0.4, plus Gaussian
// noise with deviation 0.05; the seed fixes the noise.
std::vector<double> guitarLikeSignal (size_t frames, unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<double> noise (0.0, 0.05);
    std::vector<double> signal (frames);
    for (size_t i = 0; i < frames; ++i)
        signal[i] = 0.4 * std::sin (0.031 * static_cast<double> (i)) * std::sin (0.0007 * static_cast<double> (i))
                    + noise (random);
    return signal;
}

// Runs the signal through the model in blocks of the given sizes, cycling.
std::vector<double> processInBlocks (neural::DSP& model, const std::vector<double>& input,
                                     const std::vector<int32_t>& blockSizes)
{
    std::vector<double> output (input.size());
    size_t done = 0;
    // Cycles block sizes as runInBlocks does: a final partial block is shortened, and each block
    // is processed in a copy.
    for (size_t b = 0; done < input.size(); ++b)
    {
        const auto frames = static_cast<int32_t> (
            std::min<size_t> (static_cast<size_t> (blockSizes[b % blockSizes.size()]), input.size() - done));
        std::vector<double> block (input.begin() + static_cast<std::ptrdiff_t> (done),
                                   input.begin() + static_cast<std::ptrdiff_t> (done) + frames);
        model.processSamples (block.data(), block.data(), frames);
        model.advance (frames);
        std::copy (block.begin(), block.end(), output.begin() + static_cast<std::ptrdiff_t> (done));
        done += static_cast<size_t> (frames);
    }
    return output;
}

double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    // b must be at least as long as a.
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::fabs (a[i] - b[i]));
    return largest;
}

double largestMagnitude (const std::vector<double>& values)
{
    double largest = 0.0;
    for (const double value : values)
        largest = std::max (largest, std::fabs (value));
    return largest;
}

std::string constructionError (const std::vector<LayerStackConfig>& configs, const std::vector<float>& weights,
                               bool withHead = false)
{
    try
    {
        // Only runtime_error is caught; a successful construction reports "(no error)", so the
        // comparison fails visibly.
        WaveNet model (configs, 1.0f, withHead, weights, 48000.0);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "(no error)";
}

int64_t weightCountOf (const std::vector<LayerStackConfig>& configs)
{
    // Starts at 1 for the head scale. Each layer adds kernel × c2 × channels conv weights, c2
    // biases, conditionSize × c2 mixin, channels² output mix and channels output biases. For the
    // embedded configs: 1 + (16 + 10 × 1072 + 128) + (128 + 10 × 280 + 9) = 13802.
    int64_t count = 1;
    for (const auto& c : configs)
    {
        const int64_t c2 = c.gated ? 2 * c.channels : c.channels;
        count += int64_t { c.inputSize } * c.channels;
        count += static_cast<int64_t> (c.dilations.size())
                 * (c.kernelSize * c2 * c.channels + c2 + c.conditionSize * c2 + c.channels * c.channels + c.channels);
        count += c.headSize * c.channels + (c.headBias ? c.headSize : 0);
    }
    return count;
}

} // namespace

TEST (WaveNet, embeddedConfigurationReadsItsWeightsAndWarmsUpOver4093Samples)
{
    const auto configs = standardConfigs();
    ASSERT_EQ (weightCountOf (configs), 13802);
    WaveNet model (configs, 0.02f, false, randomWeights (13802, 1), 48000.0);
    // 4093 equals 2 stacks × (kernel 3 − 1) × 1023, the sum of the dilations, plus 1.
    EXPECT_EQ (model.getWarmUpSampleCount(), 4093);
    EXPECT_EQ (model.getExpectedSampleRate(), 48000.0);
    EXPECT_FALSE (model.getHasLoudness());
}

TEST (WaveNet, weightMismatchesAreReportedWithTheirCounts)
{
    const auto configs = standardConfigs();
    auto weights = randomWeights (13802, 2);

    EXPECT_EQ (constructionError (configs, std::vector<float> (weights.begin(), weights.end() - 1)),
               "Weight mismatch: provided 13801 weights, but the model expects more.");

    // With one extra weight, the reported assigned count depends on the extra value. 7.5, found
    // nowhere earlier, gives 13803; a copy of the first weight gives 1; and NaN gives the
    // short-count message instead.
    auto oneTooMany = weights;
    oneTooMany.push_back (7.5f); // occurs nowhere earlier
    EXPECT_EQ (constructionError (configs, oneTooMany), "Weight mismatch: assigned 13803 weights, but 13803 were provided.");

    oneTooMany.back() = weights.front();
    EXPECT_EQ (constructionError (configs, oneTooMany), "Weight mismatch: assigned 1 weights, but 13803 were provided.");

    auto nanTooMany = weights;
    nanTooMany.push_back (std::nanf (""));
    EXPECT_EQ (constructionError (configs, nanTooMany),
               "Weight mismatch: provided 13803 weights, but the model expects more.");
}

TEST (WaveNet, stackChannelsMustMatchThePrecedingHeadSize)
{
    std::vector<LayerStackConfig> configs {
        { 1, 1, 4, 16, 3, { 1, 2 }, "Tanh", false, false },
        { 16, 1, 1, 8, 3, { 1, 2 }, "Tanh", false, true },
    };
    // The first stack's head size 4 differs from the second's 8 channels. The check must fire
    // before weights are counted, since an empty weight vector is passed.
    EXPECT_EQ (constructionError (configs, {}), "channels of layer 1 (8) doesn't match head_size of preceding layer (4!\n");
}

TEST (WaveNet, requestedHeadIsRefused)
{
    // Passing true for the head flag is refused even with a correct weight count.
    EXPECT_EQ (constructionError (standardConfigs(), randomWeights (13802, 3), true), "Head not implemented!");
}

TEST (WaveNet, configurationsTheNetworkCannotRunAreRefusedByName)
{
    struct Case
    {
        const char* fault;
        std::vector<LayerStackConfig> configs;
        const char* expectedText;
    };
    const LayerStackConfig good { 1, 1, 1, 4, 2, { 1, 2 }, "Tanh", false, false };
    // Copies the good single-stack config and applies one change, so each case differs from it in
    // one way only.
    const auto with = [&good] (auto change) {
        auto config = good;
        change (config);
        return std::vector<LayerStackConfig> { config };
    };
    // Matched by substring. The 100000 weights cover every case, so each must fail on its config
    // rather than on a weight count. Kernel 2 with dilations 40000 twice gives (2 − 1) × 80000 + 1
    // = 80001.
    const std::vector<Case> cases {
        { "no stack", {}, "at least one layer stack" },
        { "unregistered activation", with ([] (auto& c) { c.activation = "tanh"; }), "unknown activation \"tanh\"" },
        { "no dilations", with ([] (auto& c) { c.dilations.clear(); }), "no dilations" },
        { "condition size 2", with ([] (auto& c) { c.conditionSize = 2; }), "condition_size is 2" },
        { "first input size 2", with ([] (auto& c) { c.inputSize = 2; }), "input_size is 2" },
        { "kernel size 0", with ([] (auto& c) { c.kernelSize = 0; }), "kernel_size is 0" },
        { "dilation 0", with ([] (auto& c) { c.dilations = { 1, 0 }; }), "dilation 0 is below 1" },
        { "negative dilation", with ([] (auto& c) { c.dilations = { -4 }; }), "dilation -4 is below 1" },
        { "no head rows", with ([] (auto& c) { c.headSize = 0; }), "head_size is 0" },
        { "no channels", with ([] (auto& c) { c.channels = 0; }), "channels is 0" },
        { "receptive field beyond the buffer", with ([] (auto& c) { c.dilations = { 40000, 40000 }; }),
          "receptive field of at least 80001" },
        { "receptive field past any integer", with ([] (auto& c) {
              // (2147483647 − 1) × 3 × 2147483647 is about 1.4e19, past even int64's 9.2e18, so
              // only the start of the message is checked.
              c.kernelSize = 2147483647;
              c.dilations = { 2147483647, 2147483647, 2147483647 };
          }),
          "receptive field of at least" },
        { "later input size differs from channels",
          { good, { 3, 1, 1, 1, 2, { 1 }, "Tanh", false, false } },
          "input_size (3) doesn't match channels of preceding stack (4)" },
    };
    for (const auto& c : cases)
    {
        const auto text = constructionError (c.configs, std::vector<float> (100000, 0.1f));
        EXPECT_NE (text.find (c.expectedText), std::string::npos) << c.fault << ": " << text;
    }
}

TEST (WaveNet, matchesTheLayerEquationsFrameByFrame)
{
    struct Case
    {
        const char* name;
        std::vector<LayerStackConfig> configs;
    };
    // 8, 16 and 32 rows take the fused products, 3 and 6 rows Eigen's.
    const std::vector<Case> cases {
        { "two stacks of 16 and 8 channels",
          { { 1, 1, 8, 16, 3, { 1, 2, 4 }, "Tanh", false, false }, { 16, 1, 1, 8, 3, { 1, 3 }, "Tanh", false, true } } },
        { "gated 8 channels", { { 1, 1, 1, 8, 3, { 1, 4, 2 }, "Tanh", true, true } } },
        { "gated 16 channels", { { 1, 1, 2, 16, 2, { 2, 1 }, "Tanh", true, false } } },
        { "gated 3 channels, then 2", { { 1, 1, 2, 3, 2, { 1, 2 }, "Tanh", true, false }, { 3, 1, 1, 2, 3, { 1 }, "ReLU", false, true } } },
        { "kernel 1, Hardtanh", { { 1, 1, 1, 5, 1, { 1, 7 }, "Hardtanh", false, true } } },
    };
    const auto input = guitarLikeSignal (1300, 4);
    for (const auto& c : cases)
    {
        // Weight counts come from weightCountOf, so the model and the reference read the same
        // vector.
        const auto weights = randomWeights (static_cast<size_t> (weightCountOf (c.configs)), 5);
        WaveNet model (c.configs, 1.0f, false, weights, 48000.0);
        ReferenceWaveNet reference (c.configs, weights);
        model.warmUp();
        // Zeros for the model's warm-up count line up the reference's history with the model's
        // before real input starts.
        for (int32_t i = 0; i < model.getWarmUpSampleCount(); ++i)
            reference.process (0.0);

        // Cycling sizes from 1 to 600, including 513, splits the 1300 frames unevenly.
        const auto output = processInBlocks (model, input, { 1, 37, 600, 62, 513 });
        std::vector<double> expected;
        for (const double sample : input)
            expected.push_back (reference.process (sample));
        // The tolerance is relative to the largest expected magnitude but never below 1e-5
        // absolute; the second check keeps a near-silent output from passing trivially.
        EXPECT_LT (largestDifference (output, expected), 1e-5 * std::max (1.0, largestMagnitude (expected))) << c.name;
        EXPECT_GT (largestMagnitude (expected), 1e-3) << c.name;
    }
}

TEST (WaveNet, blockSplitDoesNotChangeOutputAcrossHistoryMoves)
{
    const auto weights = randomWeights (13802, 6);
    // Past 65536 frames in all, so every history move has happened.
    const auto input = guitarLikeSignal (70001, 7);

    WaveNet wholeBlocks (standardConfigs(), 0.02f, false, weights, 48000.0);
    wholeBlocks.warmUp();
    // 8192-frame blocks are the baseline. The other two runs use tiny uneven blocks and 63489, the
    // largest block prepareForBlocks accepts.
    const auto reference = processInBlocks (wholeBlocks, input, { 8192 });

    WaveNet smallBlocks (standardConfigs(), 0.02f, false, weights, 48000.0);
    smallBlocks.warmUp();
    const auto split = processInBlocks (smallBlocks, input, { 1, 7, 1016 });

    WaveNet longBlock (standardConfigs(), 0.02f, false, weights, 48000.0);
    longBlock.warmUp();
    const auto huge = processInBlocks (longBlock, input, { 63489, 3 });

    // The floor of 1e-3 keeps the tolerance from shrinking to nothing on a quiet output.
    const double scale = std::max (1e-3, largestMagnitude (reference));
    EXPECT_LT (largestDifference (split, reference), 1e-5 * scale);
    EXPECT_LT (largestDifference (huge, reference), 1e-5 * scale);
}

TEST (WaveNet, preparingForBlocksPastTheReceptiveFieldLimitIsRefusedAndTheModelStaysUsable)
{
    const auto weights = randomWeights (13802, 8);
    WaveNet model (standardConfigs(), 0.02f, false, weights, 48000.0);
    WaveNet twin (standardConfigs(), 0.02f, false, weights, 48000.0);
    model.warmUp();
    twin.warmUp();

    // 63489 is 65536 minus the receptive field of 2047, the largest accepted block; one more frame
    // is refused.
    EXPECT_NO_THROW (model.prepareForBlocks (63489));
    try
    {
        model.prepareForBlocks (63490);
        FAIL() << "blocks of 63490 frames were accepted";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Asked to accept a buffer of 63490 samples, but the buffer is too short (65536) "
                                    "to get out of the recptive field (2047); copy errors could occur!\n");
    }

    const auto input = guitarLikeSignal (63489, 9);
    // Exact equality with a twin that never saw the refused call shows the refusal left no trace
    // in the output.
    EXPECT_EQ (processInBlocks (model, input, { 63489 }), processInBlocks (twin, input, { 63489 }));
}

TEST (WaveNet, headScaleIsTheLastWeight)
{
    auto weights = randomWeights (13802, 10);
    const auto input = guitarLikeSignal (3000, 11);

    // Only the last weight differs between the models, and the other constructor float differs too
    // (0.02 against 7.0). Yet the output must halve exactly; scaling by 0.5 loses nothing, so
    // exact equality is expected.
    weights.back() = 1.0f;
    WaveNet unscaled (standardConfigs(), 0.02f, false, weights, 48000.0);
    weights.back() = 0.5f;
    WaveNet halved (standardConfigs(), 7.0f, false, weights, 48000.0);
    EXPECT_EQ (unscaled.getHeadScale(), 1.0f);
    EXPECT_EQ (halved.getHeadScale(), 0.5f);

    const auto full = processInBlocks (unscaled, input, { 256 });
    const auto half = processInBlocks (halved, input, { 256 });
    for (size_t i = 0; i < full.size(); ++i)
        ASSERT_EQ (half[i], 0.5 * full[i]) << i;
    EXPECT_GT (largestMagnitude (full), 1e-3);
}

TEST (WaveNet, warmUpInBlocksLeavesTheSameHistoryAsSingleFrames)
{
    const auto weights = randomWeights (13802, 12);
    const auto input = guitarLikeSignal (5000, 13);
    WaveNet singleFrames (standardConfigs(), 0.02f, false, weights, 48000.0);
    singleFrames.warmUp();
    WaveNet blocks (standardConfigs(), 0.02f, false, weights, 48000.0);
    // Warming up in 1024-frame blocks must leave the same history as warmUp, checked over 5000
    // frames at a relative tolerance of 1e-6.
    blocks.warmUpInBlocks (1024);

    const auto expected = processInBlocks (singleFrames, input, { 128 });
    const auto output = processInBlocks (blocks, input, { 128 });
    EXPECT_LT (largestDifference (output, expected), 1e-6 * std::max (1e-3, largestMagnitude (expected)));
}

TEST (WaveNet, separateInputAndOutputBuffersGiveTheSameOutputAsOneBuffer)
{
    const auto weights = randomWeights (13802, 14);
    auto input = guitarLikeSignal (700, 15);
    WaveNet inPlace (standardConfigs(), 0.02f, false, weights, 48000.0);
    WaveNet separate (standardConfigs(), 0.02f, false, weights, 48000.0);

    std::vector<double> output (input.size());
    // separate runs first, so input is still unprocessed when it reads it. Neither model is warmed
    // up, and both start from the same state.
    separate.processSamples (input.data(), output.data(), 700);
    inPlace.processSamples (input.data(), input.data(), 700);
    EXPECT_EQ (input, output);
}

// Blocks of up to one 512-frame chunk fit behind the history; a longer block
// moves the history while it runs and cannot be run again.
TEST (WaveNet, blockRunAgainWithoutAdvanceGivesTheSameOutput)
{
    const auto weights = randomWeights (13802, 16);
    WaveNet model (standardConfigs(), 0.02f, false, weights, 48000.0);
    model.warmUp();
    for (const int32_t frames : { 500, 512, 37, 512, 1, 300 })
    {
        const auto input = guitarLikeSignal (static_cast<size_t> (frames), 17);
        for (int block = 0; block < 3; ++block) // each size crosses a history move
        {
            auto first = input;
            auto second = input;
            // Running the same block twice before advance must give identical output, so for these
            // sizes processSamples leaves the history unchanged until advance commits it.
            model.processSamples (first.data(), first.data(), frames);
            model.processSamples (second.data(), second.data(), frames);
            model.advance (frames);
            ASSERT_EQ (first, second) << frames << " frames, block " << block;
        }
    }
}

TEST (WaveNet, modelsSharingChunkStorageRunInTurnAsTheyRunAlone)
{
    // A small model shares first, so the storage must grow for the larger one.
    const std::vector<LayerStackConfig> small { { 1, 1, 1, 8, 2, { 1, 3 }, "Tanh", false, true } };
    const auto smallWeights = randomWeights (static_cast<size_t> (weightCountOf (small)), 12);
    const auto largeWeights = randomWeights (13802, 13);
    WaveNet smallShared (small, 0.02f, false, smallWeights, 48000.0);
    WaveNet largeShared (standardConfigs(), 0.02f, false, largeWeights, 48000.0);
    WaveNet smallAlone (small, 0.02f, false, smallWeights, 48000.0);
    WaveNet largeAlone (standardConfigs(), 0.02f, false, largeWeights, 48000.0);
    // One scratch object is shared by both models, which must then report the same pointer.
    const auto shared = std::make_shared<neural::wavenet::ChunkScratch>();
    smallShared.shareChunkScratch (shared);
    largeShared.shareChunkScratch (shared);
    EXPECT_EQ (smallShared.getChunkScratch(), largeShared.getChunkScratch());

    // As in a cross-fade: both models on every block, one after the other,
    // with blocks longer than one chunk.
    const auto input = guitarLikeSignal (6000, 14);
    for (const int32_t frames : { 700, 1, 2048 })
    {
        SCOPED_TRACE (frames);
        // Only whole blocks run: 6000 frames give 8 blocks of 700 (the last 400 frames are
        // skipped), 6000 blocks of 1 and 2 of 2048. Models are not reset between sizes, but the
        // shared and unshared copies see the same sequence.
        for (size_t done = 0; done + static_cast<size_t> (frames) <= input.size(); done += static_cast<size_t> (frames))
        {
            const std::vector<double> block (input.begin() + static_cast<std::ptrdiff_t> (done),
                                             input.begin() + static_cast<std::ptrdiff_t> (done) + frames);
            auto outputs = std::vector<std::vector<double>> (4, block);
            largeShared.processSamples (outputs[0].data(), outputs[0].data(), frames);
            smallShared.processSamples (outputs[1].data(), outputs[1].data(), frames);
            largeAlone.processSamples (outputs[2].data(), outputs[2].data(), frames);
            smallAlone.processSamples (outputs[3].data(), outputs[3].data(), frames);
            for (auto* model : { &largeShared, &smallShared, &largeAlone, &smallAlone })
                model->advance (frames);
            // Each shared model must match its unshared twin exactly, so neither leaves state in
            // the scratch that the other reads.
            ASSERT_EQ (outputs[0], outputs[2]);
            ASSERT_EQ (outputs[1], outputs[3]);
        }
    }
}
