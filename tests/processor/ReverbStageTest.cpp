/*
 * Checks that a reverb stage whose allocator refuses memory leaves the signal unchanged, prints
 * one line and logs one error, while a stage given a null allocator changes the signal, prints
 * nothing and logs nothing. Each case builds the stage under a capturing logger and captured
 * stdout, then prepares it and runs a sine through it twice.
 */
#include "ProcessorTestSupport.h"

#include "processor/stages/ReverbStage.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// An allocator that refuses every request by returning null.
void* refusedAllocation (std::size_t, std::size_t)
{
    return nullptr;
}

// The processor's reverb built from memory that is granted or refused: a
// refusal leaves a stage that passes the signal through unchanged, and says so
// once in JUCE's log, where a host keeps running.
TEST (ReverbStageTest, reverbWhoseMemoryIsRefusedPassesTheSignalDryAndIsLogged)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    constexpr int frames = 4096;

    const struct
    {
        const char* what;
        dsp::ReverbAllocator allocate;
        bool dry;
    } cases[] = {
        { "granted", nullptr, false },
        { "refused", refusedAllocation, true },
    };

    for (const auto& entry : cases)
    {
        // Made afresh for each case, so that case's log lines are counted alone.
        CapturingLogger log;
        // Only construction is captured, so the printed line must come from building the stage.
        testing::internal::CaptureStdout();
        ReverbStage stage (entry.allocate);
        const auto printed = testing::internal::GetCapturedStdout();
        stage.prepare (48000.0, frames);

        std::vector<float> left (frames), right (frames);
        for (int frame = 0; frame < frames; ++frame)
            left[(size_t) frame] = right[(size_t) frame] = 0.5f * (float) std::sin (0.03 * frame);
        // Kept because process works in place on left and right.
        const auto input = left;

        BlockParameters parameters { 0.0f, -100.0f, false, 0.5f, 0.0f };
        std::vector<double> monoInput (frames), modelOutput (frames), fadingOutput (frames);
        for (int block = 0; block < 2; ++block)
        {
            AudioSlice slice { { left.data(), right.data() }, 2, frames, parameters, monoInput.data(), modelOutput.data(), fadingOutput.data() };
            stage.process (slice);
        }

        // Equality with the input marks a dry stage; a granted reverb must alter the sine.
        EXPECT_EQ (left == input && right == input, entry.dry) << entry.what;
        EXPECT_EQ (stage.reverbState == nullptr, entry.dry) << entry.what;
        EXPECT_EQ (printed, entry.dry ? "Schroeder reverb allocation failed!\n" : "") << entry.what;
        if (entry.dry)
        {
            ASSERT_EQ (log.lines.size(), 1) << entry.what;
            EXPECT_EQ (log.lines[0], "Error: The reverb could not allocate its memory and passes the signal dry");
        }
        else
        {
            EXPECT_TRUE (log.lines.isEmpty()) << entry.what;
        }
    }
}

} // namespace
