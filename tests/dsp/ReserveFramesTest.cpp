/*
 * Checks that reserveFrames on the impulse response and on the noise gate's Trigger and Gain
 * prepares them, so that later processFrames calls of any length up to the reserved frame count
 * make no heap allocation while a HeapCounter is live. A further test runs two equally fed gates,
 * reserves one of them partway through, and requires the same output from both.
 */
#include <gtest/gtest.h>

#include "tests/support/HeapCounter.h"
#include "dsp/ImpulseResponse.h"
#include "dsp/IrSampleData.h"
#include "dsp/noise_gate/Gain.h"
#include "dsp/noise_gate/Trigger.h"

#include <vector>

namespace
{

// The processor sizes its blocks on the message thread; the audio thread's first
// block of any length up to the reserved one must then allocate nothing.
TEST (ReserveFrames, reservedImpulseResponseAllocatesNothingOnItsFirstBlocks)
{
    dsp::IrSampleData data;
    data.sampleRate = 48000.0;
    data.samples.assign (300, 0.0f);
    // A unit impulse at frame 0 inside a 300-sample response at the processing rate.
    data.samples[0] = 1.0f;
    dsp::ImpulseResponse impulseResponse (data, 48000.0);
    impulseResponse.reserveFrames (1, 8192);

    std::vector<double> input (8192, 0.25);
    double* inputs[1] = { input.data() };
    // The counter is created after all setup, so it counts only the processing calls.
    vexmire::test::HeapCounter heap;
    // The block lengths shrink and grow again, including the full reserved length twice and a
    // single frame, so any resizing on a length change would show up as an allocation.
    for (size_t frames : { 8192u, 64u, 4000u, 8192u, 1u })
        impulseResponse.processFrames (inputs, 1, frames);
    EXPECT_EQ (heap.allocations(), 0u);
}

TEST (ReserveFrames, reservedGateAllocatesNothingOnItsFirstBlocks)
{
    dsp::noise_gate::Trigger trigger;
    dsp::noise_gate::Gain gain;
    trigger.attachGain (&gain);
    trigger.setRate (48000.0);
    trigger.reserveFrames (1, 8192);
    gain.reserveFrames (1, 8192);

    std::vector<double> input (8192, 0.01);
    double* inputs[1] = { input.data() };
    vexmire::test::HeapCounter heap;
    for (size_t frames : { 512u, 8192u, 33u })
    {
        // The trigger's returned channel array is the gain's input, so both stages run inside the
        // counted loop.
        double** triggered = trigger.processFrames (inputs, 1, frames);
        gain.processFrames (triggered, 1, frames);
    }
    EXPECT_EQ (heap.allocations(), 0u);
}

TEST (ReserveFrames, reservingKeepsTheGateState)
{
    // Two gates fed alike, one reserved between blocks: the same gain reduction after.
    dsp::noise_gate::Trigger plain, reserved;
    dsp::noise_gate::Gain plainGain, reservedGain;
    plain.attachGain (&plainGain);
    reserved.attachGain (&reservedGain);
    std::vector<double> input (512);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (i % 50) < 25 ? 0.3 : -0.3;
    double* inputs[1] = { input.data() };

    for (auto* trigger : { &plain, &reserved })
        trigger->setRate (48000.0);
    for (int block = 0; block < 3; ++block)
    {
        if (block == 1)
        {
            // Reserving after the first block means the gate already holds state from the 512
            // frames it has processed, and reserving must keep that state.
            reserved.reserveFrames (1, 8192);
            reservedGain.reserveFrames (1, 8192);
        }
        double* expected = plainGain.processFrames (plain.processFrames (inputs, 1, 512), 1, 512)[0];
        double* actual = reservedGain.processFrames (reserved.processFrames (inputs, 1, 512), 1, 512)[0];
        // Every 17th frame is compared exactly, without tolerance.
        for (size_t frame = 0; frame < 512; frame += 17)
            EXPECT_EQ (actual[frame], expected[frame]) << block << " " << frame;
    }
}

} // namespace
