/*
 * Tests a noise gate built from a Trigger, which reads a detection signal and works out each
 * frame's reduction, and a Gain, which applies that reduction to a second block of the same shape.
 * Every test calls Trigger::processFrames before Gain::processFrames on each block, because the
 * Gain checks its block against the shape the Trigger last ran with. The Gate helper connects the
 * two at 48000 Hz and reads the reduction back by gating a block of ones. The tests cover ramp
 * rates and timing, hold, detector clamping, block and channel changes, settings changes, error
 * messages and heap use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/HeapCounter.h"
#include "dsp/noise_gate/Gain.h"
#include "dsp/noise_gate/Trigger.h"

namespace
{

using dsp::noise_gate::Gain;
using dsp::noise_gate::GateSettings;
using dsp::noise_gate::Trigger;

// The settings the gate's documentation works its numbers out for: 160 dB
// of reduction span, opening at 0.6667 dB and closing at 0.3333 dB per sample
// at 48000 Hz.
GateSettings exampleSettings()
{
    // openTime and closeTime spread the 160 dB span over 240 and 480 samples at 48000 Hz, which
    // gives the per-sample steps below. A holdTime of 0 lets closing start at once.
    GateSettings settings;
    settings.time = 0.01;
    settings.thresholdDb = -80.0;
    settings.ratio = 0.1;
    settings.openTime = 0.005;
    settings.holdTime = 0.0;
    settings.closeTime = 0.01;
    return settings;
}

constexpr double exampleRate = 48000.0;
constexpr double exampleMaxReductionDb = -160.0;
// 160 dB over 0.005 s at 48000 Hz is 160 dB across 240 samples, about 0.6667 dB per sample. The
// close step spreads the same span over 480 samples, about 0.3333 dB per sample.
constexpr double exampleOpenStepDb = 160.0 / 0.005 / exampleRate;
constexpr double exampleCloseStepDb = 160.0 / 0.01 / exampleRate;

// A Trigger with a Gain attached. The Gain gates a constant 1.0, so its output
// is the reduction as a factor and reductionDb() reads the reduction back.
struct Gate
{
    explicit Gate (const GateSettings& settings = exampleSettings())
    {
        trigger.applySettings (settings);
        trigger.setRate (exampleRate);
        trigger.attachGain (&gain);
    }

    // Runs one block of one channel and returns the reduction of every frame in dB.
    std::vector<double> run (const std::vector<double>& detection)
    {
        // The detection block is copied so the Trigger gets a writable buffer and the caller's
        // vector is left alone. The block of ones is what the Gain scales.
        std::vector<double> input = detection;
        std::vector<double> ones (detection.size(), 1.0);
        double* detectionChannels[] = { input.data() };
        double* gatedChannels[] = { ones.data() };
        trigger.processFrames (detectionChannels, 1, input.size());
        double** gated = gain.processFrames (gatedChannels, 1, ones.size());
        std::vector<double> reduction (input.size());
        // Each gated sample is 1.0 times the factor, so 10 log10 of it is the reduction in dB on
        // the same scale as the example constants: 0.0 means fully open and -160 means fully
        // closed.
        for (size_t frame = 0; frame < input.size(); ++frame)
            reduction[frame] = 10.0 * std::log10 (gated[0][frame]);
        return reduction;
    }

    Trigger trigger;
    Gain gain;
};

std::vector<double> constant (size_t frames, double value)
{
    return std::vector<double> (frames, value);
}

std::vector<double> concatenate (std::vector<double> first, const std::vector<double>& second)
{
    first.insert (first.end(), second.begin(), second.end());
    return first;
}

// Returns reduction.size() when no frame from 'from' onward drops below levelDb, and callers read
// that as the gate never closing.
size_t firstFrameBelow (const std::vector<double>& reduction, size_t from, double levelDb)
{
    for (size_t frame = from; frame < reduction.size(); ++frame)
        if (reduction[frame] < levelDb)
            return frame;
    return reduction.size();
}

TEST (NoiseGate, openingFromClosedComesWithinOneDbAfter239Samples)
{
    Gate gate;
    const auto reduction = gate.run (constant (400, 1.0));

    // A new channel starts fully closed and opens at no more than openStep.
    EXPECT_GE (reduction[0], exampleMaxReductionDb);
    // The first frame has already taken one opening step, so it must lie between -160 dB and -160
    // + 0.6667 dB.
    EXPECT_LE (reduction[0], exampleMaxReductionDb + exampleOpenStepDb + 1e-9);
    for (size_t frame = 1; frame < reduction.size(); ++frame)
        EXPECT_LE (reduction[frame] - reduction[frame - 1], exampleOpenStepDb + 1e-9) << "frame " << frame;

    // Frame 238 is the 239th sample. The ramp must still be at or below -1 dB one frame earlier
    // and above -1 dB at this frame.
    EXPECT_LE (reduction[237], -1.0);
    EXPECT_GT (reduction[238], -1.0);
}

// An opening ramp only halves its remaining distance per sample; the gate
// completes it once it is within 0.001 dB of fully open.
TEST (NoiseGate, openingRampCompletesAtExactlyZeroDb)
{
    Gate gate;
    std::vector<double> loud = constant (400, 1.0);
    std::vector<double> ones = constant (400, 1.0);
    double* detection[] = { loud.data() };
    double* gatedChannels[] = { ones.data() };
    gate.trigger.processFrames (detection, 1, loud.size());
    double** gated = gate.gain.processFrames (gatedChannels, 1, ones.size());

    // Finds the first frame whose factor is exactly 1.0. The frame before it must already be
    // within 0.002 dB, and every later frame must stay at exactly 1.0, which shows the ramp
    // snapped to unity instead of approaching it forever. Frame 0 is never 1.0, so firstUnity - 1
    // is a valid index.
    size_t firstUnity = 0;
    while (firstUnity < ones.size() && gated[0][firstUnity] != 1.0)
        ++firstUnity;
    ASSERT_LT (firstUnity, 260u);
    EXPECT_GT (10.0 * std::log10 (gated[0][firstUnity - 1]), -0.002);
    for (size_t frame = firstUnity; frame < ones.size(); ++frame)
        ASSERT_EQ (gated[0][frame], 1.0) << "frame " << frame;
}

TEST (NoiseGate, holdTimeDelaysClosingByItsLength)
{
    // Gives the first frame from 1000 onward at which the gate leaves 0 dB, after 1000 loud frames
    // followed by silence. The 40000 silent frames leave room for any hold.
    const auto closingFrame = [] (double holdTime) {
        GateSettings settings = exampleSettings();
        settings.holdTime = holdTime;
        Gate gate (settings);
        const auto reduction = gate.run (concatenate (constant (1000, 1.0), constant (40000, 0.0)));
        return firstFrameBelow (reduction, 1000, 0.0);
    };

    const size_t withoutHold = closingFrame (0.0);
    const size_t withHold = closingFrame (0.01);
    // A result of 41000 would mean the gate never began closing within the block.
    ASSERT_LT (withHold, 41000u);
    // 0.01 s at 48000 Hz, give or take the frame the summed time steps round to.
    EXPECT_NEAR (static_cast<double> (withHold - withoutHold), 480.0, 1.0);
}

TEST (NoiseGate, silenceClosesAtTheCloseRateDownToTheDeepestReduction)
{
    Gate gate;
    const auto reduction = gate.run (concatenate (constant (1000, 1.0), constant (48000, 0.0)));
    // An exact 0.0 here depends on the opening ramp having snapped to unity within the 1000 loud
    // frames.
    ASSERT_EQ (reduction[999], 0.0);
    // Each silent frame may fall by at most about 0.3333 dB. Covering 160 dB at that rate takes
    // 480 frames, well within 48000, so the last frame must sit exactly on -160 dB and no deeper.
    for (size_t frame = 1000; frame < reduction.size(); ++frame)
        ASSERT_GE (reduction[frame] - reduction[frame - 1], -exampleCloseStepDb - 1e-9) << "frame " << frame;
    EXPECT_DOUBLE_EQ (reduction.back(), exampleMaxReductionDb);
}

TEST (NoiseGate, thresholdAtOrBelowTheFloorPassesTheSignalUnchanged)
{
    for (double thresholdDb : { -120.0, -150.0 })
    {
        GateSettings settings = exampleSettings();
        settings.thresholdDb = thresholdDb;
        Gate gate (settings);
        // A fixed seed makes the noise the same on every run. The detection is silent for 1000
        // frames and then loud. memcmp requires the gated signal to equal its input to the bit
        // across both parts.
        std::mt19937 random (7);
        std::normal_distribution<double> noise (0.0, 0.3);
        std::vector<double> signal (2000);
        for (auto& sample : signal)
            sample = noise (random);
        std::vector<double> detection = concatenate (constant (1000, 0.0), constant (1000, 0.5));

        double* detectionChannels[] = { detection.data() };
        double* signalChannels[] = { signal.data() };
        gate.trigger.processFrames (detectionChannels, 1, detection.size());
        double** gated = gate.gain.processFrames (signalChannels, 1, signal.size());
        EXPECT_EQ (std::memcmp (gated[0], signal.data(), signal.size() * sizeof (double)), 0)
            << "threshold " << thresholdDb;
    }
}

TEST (NoiseGate, detectorPowerIsClampedAtThirtyDb)
{
    const auto afterBurst = [] (double burstLevel) {
        Gate gate;
        return gate.run (concatenate (constant (2000, burstLevel), constant (30000, 0.0)));
    };

    // Squares of 10^4 and 10^12 both clamp to 1000, so the gate closes at the
    // same moment after either; an unclamped 10^12 would hold it open longer.
    EXPECT_EQ (afterBurst (100.0), afterBurst (1e6));
    // A burst of 10 squares to 100, which is under the clamp, so the gate starts closing sooner
    // after it than after a burst of 100.
    EXPECT_LT (firstFrameBelow (afterBurst (10.0), 2000, 0.0), firstFrameBelow (afterBurst (100.0), 2000, 0.0));
}

TEST (NoiseGate, frameCountChangeKeepsChannelStateAndChannelCountChangeResetsIt)
{
    // The signal is 300 loud frames then 3000 quiet ones. The split run feeds the same 3300 frames
    // in blocks of 128, 64, 2000 and 1108, so changing block sizes must give exactly the
    // reductions of one block.
    const auto signal = concatenate (constant (300, 1.0), constant (3000, 0.001));

    Gate whole;
    const auto wholeReduction = whole.run (signal);

    Gate split;
    std::vector<double> splitReduction;
    size_t start = 0;
    for (size_t frames : { 128u, 64u, 2000u, 1108u })
    {
        const auto part = split.run (std::vector<double> (signal.begin() + start, signal.begin() + start + frames));
        splitReduction.insert (splitReduction.end(), part.begin(), part.end());
        start += frames;
    }
    EXPECT_EQ (splitReduction, wholeReduction);

    // An open channel: going to two channels restarts both fully closed.
    Gate gate;
    // 400 loud frames leave the single channel fully open before the two-channel block arrives.
    gate.run (constant (400, 1.0));
    std::vector<double> loud0 = constant (16, 1.0), loud1 = constant (16, 1.0);
    std::vector<double> ones0 = constant (16, 1.0), ones1 = constant (16, 1.0);
    double* detection[] = { loud0.data(), loud1.data() };
    double* gatedChannels[] = { ones0.data(), ones1.data() };
    gate.trigger.processFrames (detection, 2, 16);
    double** gated = gate.gain.processFrames (gatedChannels, 2, 16);
    for (int channel = 0; channel < 2; ++channel)
    {
        const double firstReduction = 10.0 * std::log10 (gated[channel][0]);
        // A channel restarted fully closed has taken one opening step by its first frame: -160 +
        // 0.6667 dB.
        EXPECT_NEAR (firstReduction, exampleMaxReductionDb + exampleOpenStepDb, 1e-6) << "channel " << channel;
    }
}

TEST (NoiseGate, settingsChangeKeepsTheCurrentReduction)
{
    // Closed at -160 dB under the example settings; a threshold of -110 dB
    // allows only -10 dB, so the channel opens from -160 dB at the new rate.
    Gate gate;
    gate.run (constant (100, 0.0));
    GateSettings shallow = exampleSettings();
    shallow.thresholdDb = -110.0;
    gate.trigger.applySettings (shallow);
    const auto reduction = gate.run (constant (100, 0.0));
    // 10 dB over 0.005 s at 48000 Hz is about 0.0417 dB per sample, so the first frame reads about
    // -159.958 dB.
    const double shallowOpenStep = 10.0 / 0.005 / exampleRate;
    EXPECT_NEAR (reduction[0], exampleMaxReductionDb + shallowOpenStep, 1e-9);
}

TEST (NoiseGate, gainShapeMismatchThrowsTheMatchingMessage)
{
    struct Case
    {
        const char* name;
        size_t triggerChannels; // 0: the Trigger never runs
        size_t triggerFrames;
        size_t gainChannels;
        size_t gainFrames;
        const char* message; // nullptr: no error
    };
    // Messages are compared character for character as the Gain builds them. With a Trigger that
    // never ran, zero channels and zero frames pass, while 16 frames or one channel throw.
    // Otherwise the channel count is checked before the frame count, even when both differ.
    const Case cases[] = {
        { "never run, no channels", 0, 0, 0, 16, "No channels expected by gain module, yet 16 were provided?" },
        { "never run, one channel", 0, 0, 1, 16, "Gain module expected to operate on 0channels, but 1 were provided." },
        { "never run, empty block", 0, 0, 0, 0, nullptr },
        { "more channels", 1, 64, 2, 64, "Gain module expected to operate on 1channels, but 2 were provided." },
        { "fewer frames", 1, 64, 1, 32, "Gain module expected to operate on 64frames, but 32 were provided." },
        { "channels checked first", 2, 64, 1, 32, "Gain module expected to operate on 2channels, but 1 were provided." },
        { "same shape", 2, 64, 2, 64, nullptr },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        Gate gate;
        std::vector<std::vector<double>> channels (4, constant (64, 0.5));
        double* pointers[] = { channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data() };
        if (testCase.triggerChannels > 0)
            gate.trigger.processFrames (pointers, testCase.triggerChannels, testCase.triggerFrames);

        // The Gain's buffers, channels 2 and 3, are kept apart from the Trigger's channels 0 and
        // 1, so each side can use up to two channels without sharing memory.
        double* gainPointers[] = { channels[2].data(), channels[3].data() };
        if (testCase.message == nullptr)
        {
            EXPECT_NO_THROW (gate.gain.processFrames (gainPointers, testCase.gainChannels, testCase.gainFrames));
            continue;
        }
        try
        {
            gate.gain.processFrames (gainPointers, testCase.gainChannels, testCase.gainFrames);
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ (std::string (error.what()), testCase.message);
        }
    }
}

TEST (NoiseGate, triggerOutputIsBitIdenticalToItsInput)
{
    Trigger trigger;
    trigger.setRate (exampleRate);
    // The values include -0.0, a subnormal and extremes. memcmp tells -0.0 from 0.0, which ==
    // would not, so the outputs must carry the inputs' exact bits. The last check shows the left
    // input still compares equal to its copy.
    std::vector<double> left = { 0.0, -0.0, 1e-300, -1e300, 0.1, 5e-324, 123.456, -1.0 };
    std::vector<double> right = { 3.0, 2.0, 1.0, 0.0, -1.0, -2.0, -3.0, 1e-12 };
    const auto leftCopy = left, rightCopy = right;
    double* inputs[] = { left.data(), right.data() };
    double** outputs = trigger.processFrames (inputs, 2, left.size());

    EXPECT_EQ (std::memcmp (outputs[0], leftCopy.data(), left.size() * sizeof (double)), 0);
    EXPECT_EQ (std::memcmp (outputs[1], rightCopy.data(), right.size() * sizeof (double)), 0);
    EXPECT_EQ (left, leftCopy);
}

TEST (NoiseGate, channelReservedBeforeItsFirstBlockStartsClosedAtThatBlocksSettings)
{
    // The processor reserves the gate's channel while it still has the
    // constructor's settings (-5400 dB deep) and sets its own just before the
    // first block: that block must start exactly as a channel made by it.
    for (double thresholdDb : { -80.0, -99.8, -30.0 })
    {
        auto settings = exampleSettings();
        settings.thresholdDb = thresholdDb;
        Gate madeByTheBlock (settings);
        Gate reserved (GateSettings {});
        reserved.trigger.reserveFrames (1, 8192);
        reserved.gain.reserveFrames (1, 8192);
        reserved.trigger.applySettings (settings);

        const auto loud = constant (2048, 0.3);
        // 2048 frames at 0.3 must match frame for frame, and that includes the closed starting
        // depth the first frame opens from.
        EXPECT_EQ (reserved.run (loud), madeByTheBlock.run (loud)) << "threshold " << thresholdDb;
    }
}

TEST (NoiseGate, blocksOfSizesAlreadySeenDoNotAllocate)
{
    Gate gate;
    std::vector<double> detection = constant (8192, 0.2), signal = constant (8192, 0.5);
    double* detectionChannels[] = { detection.data() };
    double* signalChannels[] = { signal.data() };
    gate.trigger.processFrames (detectionChannels, 1, 8192);
    gate.gain.processFrames (signalChannels, 1, 8192);

    // The counter is made only after a first 8192-frame block, so it measures the later blocks,
    // none of them larger. The repeated 512 and 8192 revisit sizes already seen.
    vexmire::test::HeapCounter heap;
    for (size_t frames : { 8192u, 512u, 1u, 4096u, 512u, 8192u })
    {
        gate.trigger.processFrames (detectionChannels, 1, frames);
        gate.gain.processFrames (signalChannels, 1, frames);
    }
    EXPECT_EQ (heap.allocations(), 0u);
}

} // namespace
