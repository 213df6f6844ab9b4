/*
 * Checks dsp::resampleCatmullRom, which reads a padded input, uses the first and last samples only
 * as outer neighbours, and appends the resampled samples to the caller's vector. Doubling the rate
 * yields the inner samples plus the Catmull-Rom points halfway between them. Equal rates give back
 * the inner samples, and a negative start time throws. Unusable rates or too-short input give
 * nothing, and an output limit stops the output early.
 */
#include "dsp/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace
{

// Catmull-Rom halfway between p1 and p2, written independently of the reader's form.
double halfway (double p0, double p1, double p2, double p3)
{
    // At t = 0.5 the Catmull-Rom weights are -1/16, 9/16, 9/16 and -1/16; for example, halfway (0,
    // 0.5, -0.25, 1) = (4.5 - 2.25 - 1) / 16 = 0.078125.
    return (-p0 + 9.0 * p1 + 9.0 * p2 - p3) / 16.0;
}

TEST (Resampler, doublingTheRateInterpolatesHalfwayPositions)
{
    const float a = 0.5f, b = -0.25f, c = 1.0f;
    const std::vector<float> padded = { 0.0f, a, b, c, 0.0f };
    std::vector<float> output;
    dsp::resampleCatmullRom (padded, 24000.0, 48000.0, 0.0, output);

    // Positions 1, 1.5, 2, 2.5, 3, 3.5 of the padded signal; past the end the
    // last sample (0) is the outer neighbour.
    const std::vector<double> expected = { a, halfway (0, a, b, c), b, halfway (a, b, c, 0), c, halfway (b, c, 0, 0) };
    ASSERT_EQ (output.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (output[i], expected[i], 1e-6) << "output " << i;
}

TEST (Resampler, equalRatesReproduceTheInnerSamples)
{
    const std::vector<float> input = { 0.0f, 0.1f, 0.7f, -0.3f, 0.2f, 0.0f };
    std::vector<float> output;
    dsp::resampleCatmullRom (input, 44100.0, 44100.0, 0.0, output);
    // Six samples give four outputs: the two outer samples only serve as neighbours.
    ASSERT_EQ (output.size(), 4u);
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_NEAR (output[i], input[i + 1], 1e-6);
}

TEST (Resampler, appendsToWhatTheOutputHolds)
{
    std::vector<float> output = { 9.0f };
    dsp::resampleCatmullRom ({ 0.0f, 1.0f, 1.0f, 0.0f }, 48000.0, 48000.0, 0.0, output);
    // Four input samples yield two outputs, which follow the 9 already present.
    ASSERT_EQ (output.size(), 3u);
    EXPECT_EQ (output[0], 9.0f);
}

TEST (Resampler, negativeStartTimeThrows)
{
    std::vector<float> output;
    try
    {
        // Even a start time just below zero is refused, and the exact message text is checked.
        dsp::resampleCatmullRom ({ 0.0f, 1.0f, 0.0f }, 48000.0, 44100.0, -1e-9, output);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Starting time must be non-negative");
    }
}

TEST (Resampler, unusableRatesOrInputsYieldNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct RateCase
    {
        double inRate;
        double outRate;
        std::vector<float> input;
    };
    const std::vector<float> signal = { 0.0f, 0.5f, 0.25f, 0.0f };
    // Rates that are zero, negative or NaN on either side are each tried. The last three cases use
    // inputs of zero or one sample, which are too short to hold a sample with neighbours.
    const RateCase cases[] = {
        { 0.0, 48000.0, signal },
        { -44100.0, 48000.0, signal },
        { nan, 48000.0, signal },
        { 48000.0, 0.0, signal },
        { 48000.0, -1.0, signal },
        { 48000.0, nan, signal },
        { -1.0, 48000.0, { 0.5f } },
        { 48000.0, 96000.0, {} },
        { 48000.0, 96000.0, { 0.5f } },
    };
    for (const auto& rateCase : cases)
    {
        std::vector<float> output;
        dsp::resampleCatmullRom (rateCase.input, rateCase.inRate, rateCase.outRate, 0.0, output);
        EXPECT_TRUE (output.empty()) << rateCase.inRate << " -> " << rateCase.outRate << ", "
                                     << rateCase.input.size() << " samples";
    }
}

TEST (Resampler, stopsAtTheOutputLimit)
{
    std::vector<float> output;
    // One hundred samples taken from 1 Hz to 48000 Hz would give far more than 1000 outputs, so
    // the size shows the limit was applied.
    dsp::resampleCatmullRom (std::vector<float> (100, 0.5f), 1.0, 48000.0, 0.0, output, 1000);
    EXPECT_EQ (output.size(), 1000u);
}

} // namespace
