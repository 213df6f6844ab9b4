/*
 * Checks the Linear model, an FIR filter whose weights are its taps and an optional trailing bias.
 * It covers impulse and bias responses, refusal of wrong weight counts and negative receptive
 * fields, and bit-identical output however the signal is split into blocks. Each model is driven
 * through the runInOneBlock and runInBlocks helpers.
 */
#include "neural/Linear.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace
{

using vexmire_test::runInBlocks;
using vexmire_test::runInOneBlock;

TEST (Linear, impulseGivesTheTapsInFileOrder)
{
    // For an impulse, the output is each tap in turn. It returns to 0 once the impulse leaves the
    // three-sample window.
    neural::Linear model (3, false, { 0.5f, 0.25f, 0.125f }, 48000.0);
    const auto output = runInOneBlock (model, { 1.0, 0.0, 0.0, 0.0 });
    EXPECT_EQ (output, (std::vector<double> { 0.5, 0.25, 0.125, 0.0 }));
    EXPECT_EQ (model.getWarmUpSampleCount(), 0);
    EXPECT_EQ (model.getExpectedSampleRate(), 48000.0);
}

TEST (Linear, biasIsTheLastWeightAndAddsToEverySample)
{
    // Taps {1, 0, 0} pass the signal through unchanged, so any difference from the input is the
    // bias 0.5.
    neural::Linear model (3, true, { 1.0f, 0.0f, 0.0f, 0.5f }, 48000.0);
    const std::vector<double> signal { 0.25, -1.0, 0.75, 0.0 };
    const auto output = runInOneBlock (model, signal);
    for (size_t i = 0; i < signal.size(); ++i)
        EXPECT_DOUBLE_EQ (output[i], signal[i] + 0.5);
}

TEST (Linear, zeroTapsWithBiasOutputsTheBias)
{
    // With no taps, the only weight is the bias, and the output ignores the input.
    neural::Linear model (0, true, { 0.375f }, 48000.0);
    EXPECT_EQ (runInOneBlock (model, { 1.0, -1.0, 0.5 }), (std::vector<double> (3, 0.375)));
}

TEST (Linear, wrongWeightCountIsRefused)
{
    struct Case
    {
        int32_t receptiveField;
        bool hasBias;
        std::vector<float> weights;
    };
    // Each count is one off from the receptive field plus one for the bias: 3 given for 4, 4 for
    // 3, 4 for 5, and 1 for 0.
    const Case cases[] = {
        { 3, true, { 1, 2, 3 } },
        { 3, false, { 1, 2, 3, 4 } },
        { 4, true, { 1, 2, 3, 4 } },
        { 0, false, { 1 } },
    };
    for (const auto& wrong : cases)
    {
        SCOPED_TRACE (wrong.weights.size());
        try
        {
            neural::Linear model (wrong.receptiveField, wrong.hasBias, wrong.weights, 48000.0);
            // Reached only when the constructor returns, which records a failure.
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ (error.what(), "Params vector does not match expected size based on architecture parameters");
        }
    }
}

TEST (Linear, negativeReceptiveFieldIsRefused)
{
    // A negative field throws invalid_argument whatever weights are given, which is a different
    // type from the runtime_error used for count mismatches.
    EXPECT_THROW (neural::Linear (-1, true, {}, 48000.0), std::invalid_argument);
    EXPECT_THROW (neural::Linear (-2, true, { 1.0f }, 48000.0), std::invalid_argument);
}

TEST (Linear, blockSplitDoesNotChangeOutputAcrossRewinds)
{
    const int32_t receptiveField = 7;
    // One weight more than the field, for the bias.
    const auto weights = vexmire_test::randomWeights (receptiveField + 1, 11);
    // Blocks of 64 size the history for 32 blocks: 10000 samples rewind it twice.
    const auto signal = vexmire_test::randomSignal (10000, 12);

    neural::Linear whole (receptiveField, true, weights, 48000.0);
    const auto expected = runInOneBlock (whole, signal);
    for (const std::vector<int32_t>& split : { std::vector<int32_t> { 64 }, { 64, 1, 17, 64, 63 } })
    {
        neural::Linear blocked (receptiveField, true, weights, 48000.0);
        // Outputs must be exactly equal, not merely close, for both the single block length and
        // the irregular mix that includes one-frame blocks.
        EXPECT_EQ (runInBlocks (blocked, signal, split), expected);
    }
}

TEST (Linear, blockTooLargeForTheHistoryStartsFromSilence)
{
    const std::vector<float> weights { 1.0f, 0.5f, 0.25f };
    neural::Linear model (3, false, weights, 48000.0);
    // The first run sizes the history for blocks of 4. The block of 8 that follows exceeds that
    // size, and the test expects the output a fresh model gives, so the earlier 1.0 samples must
    // not leak into it.
    runInOneBlock (model, { 1.0, 1.0, 1.0, 1.0 }); // sizes the history for blocks of 4

    const std::vector<double> large { 0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 };
    neural::Linear fresh (3, false, weights, 48000.0);
    EXPECT_EQ (runInOneBlock (model, large), runInOneBlock (fresh, large));
}

} // namespace
