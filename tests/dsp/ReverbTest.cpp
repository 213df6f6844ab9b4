#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "TestSignals.h"
#include "tests/support/HeapCounter.h"
#include "dsp/SchroederReverb.h"

namespace
{

using dsp::SchroederReverb;

struct ReverbRelease
{
    void operator() (SchroederReverb* reverb) const { dsp::reverbRelease (reverb); }
};
using ReverbPointer = std::unique_ptr<SchroederReverb, ReverbRelease>;

// A reverb with the processor's voicing, its two wet rings and write index.
struct ReverbRig
{
    explicit ReverbRig (float width = 1.0f, float wet = 0.5f, float damp = 0.55f)
        : reverb (dsp::reverbCreate (width, wet, damp, 0.9f)),
          ringLeft (dsp::reverbRingLength, 0.0f),
          ringRight (dsp::reverbRingLength, 0.0f)
    {
    }

    void process (std::vector<float>& left, std::vector<float>& right, int mode = 2)
    {
        dsp::reverbProcess (reverb.get(), left.data(), right.data(), ringLeft.data(), ringRight.data(), &ringIndex,
                            static_cast<int> (left.size()), mode);
    }

    ReverbPointer reverb;
    std::vector<float> ringLeft;
    std::vector<float> ringRight;
    int ringIndex = 0;
};

std::vector<float> impulse (size_t frames)
{
    std::vector<float> samples (frames, 0.0f);
    samples[0] = 1.0f;
    return samples;
}

size_t firstNonZero (const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f)
            return i;
    return samples.size();
}

using vexmire::test::noise;

TEST (Reverb, impulseFirstReachesTheRingsAfterCombAndDelayChain)
{
    struct Case
    {
        float width;
        size_t leftArrival;
        size_t rightArrival;
    };
    // Left: comb 1116 + delays 1563; right: 1139 + 1655. Width 0 mixes both
    // chains into both rings, so the earlier left chain arrives in both.
    const Case cases[] = { { 1.0f, 2679, 2794 }, { 0.0f, 2679, 2679 }, { 0.5f, 2679, 2679 } };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testing::Message() << "width " << testCase.width);
        ReverbRig rig (testCase.width);
        auto left = impulse (4000), right = impulse (4000);
        rig.process (left, right);
        EXPECT_EQ (firstNonZero (rig.ringLeft), testCase.leftArrival);
        EXPECT_EQ (firstNonZero (rig.ringRight), testCase.rightArrival);
    }
}

TEST (Reverb, widthZeroWritesTheSameMixIntoBothRings)
{
    ReverbRig rig (0.0f);
    auto left = noise (6000, 1), right = noise (6000, 2);
    rig.process (left, right);
    EXPECT_EQ (rig.ringLeft, rig.ringRight);
    EXPECT_NE (firstNonZero (rig.ringLeft), rig.ringLeft.size());
}

TEST (Reverb, monoModeScalesOnceAndAveragesTheRings)
{
    const auto input = noise (6000, 3);

    ReverbRig stereo;
    auto stereoLeft = input, stereoRight = input;
    stereo.process (stereoLeft, stereoRight, 2);

    ReverbRig mono;
    auto monoBuffer = input;
    dsp::reverbProcess (mono.reverb.get(), monoBuffer.data(), monoBuffer.data(), mono.ringLeft.data(),
                        mono.ringRight.data(), &mono.ringIndex, static_cast<int> (monoBuffer.size()), 1);

    // One buffer passed twice: the comb input is 0.03 x, as for two equal
    // buffers, and the buffer is scaled by the dry level once, not twice.
    EXPECT_EQ (monoBuffer, stereoLeft);
    EXPECT_EQ (mono.ringRight, stereo.ringRight);
    for (size_t i = 0; i < mono.ringLeft.size(); ++i)
    {
        const float mean = static_cast<float> (0.5 * stereo.ringLeft[i] + 0.5 * stereo.ringRight[i]);
        ASSERT_EQ (mono.ringLeft[i], mean) << "ring position " << i;
    }
}

TEST (Reverb, dryLevelFallsLinearlyWithWet)
{
    struct Case
    {
        float wet;
        float dry;
    };
    const Case cases[] = { { 0.0f, 1.0f }, { 0.25f, 0.75f }, { 0.5f, 0.5f } };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testing::Message() << "wet " << testCase.wet);
        ReverbRig rig (1.0f, testCase.wet);
        const auto input = noise (3000, 4);
        auto left = input, right = noise (3000, 5);
        const auto rightInput = right;
        rig.process (left, right);
        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_EQ (left[i], testCase.dry * input[i]) << "sample " << i;
            ASSERT_EQ (right[i], testCase.dry * rightInput[i]) << "sample " << i;
        }
        if (testCase.wet == 0.0f)
        {
            EXPECT_EQ (firstNonZero (rig.ringLeft), rig.ringLeft.size());
            EXPECT_EQ (firstNonZero (rig.ringRight), rig.ringRight.size());
        }
    }
}

TEST (Reverb, ringLevelGrowsWithTheSquareOfWet)
{
    const auto ringAt = [] (float wet) {
        ReverbRig rig (1.0f, wet);
        auto left = impulse (3000), right = impulse (3000);
        rig.process (left, right);
        return rig.ringLeft[2679];
    };
    EXPECT_NEAR (ringAt (0.4f) / ringAt (0.2f), 4.0f, 1e-4f);
}

TEST (Reverb, writeIndexWrapsAndNonPositiveCountsChangeNothing)
{
    ReverbRig rig;
    std::fill (rig.ringLeft.begin(), rig.ringLeft.end(), 7.0f);
    std::fill (rig.ringRight.begin(), rig.ringRight.end(), 7.0f);
    rig.ringIndex = 8190;

    std::vector<float> left = { 0.5f, 0.25f, -0.5f, 1.0f }, right = left;
    for (int count : { 0, -3 })
    {
        auto leftBefore = left;
        dsp::reverbProcess (rig.reverb.get(), left.data(), right.data(), rig.ringLeft.data(), rig.ringRight.data(),
                            &rig.ringIndex, count, 2);
        EXPECT_EQ (left, leftBefore) << "count " << count;
        EXPECT_EQ (rig.ringIndex, 8190) << "count " << count;
        EXPECT_EQ (std::count (rig.ringLeft.begin(), rig.ringLeft.end(), 7.0f), dsp::reverbRingLength);
    }

    rig.process (left, right);
    EXPECT_EQ (rig.ringIndex, 2);
    for (int position = 0; position < dsp::reverbRingLength; ++position)
    {
        const bool written = position == 8190 || position == 8191 || position == 0 || position == 1;
        ASSERT_EQ (rig.ringLeft[position], written ? 0.0f : 7.0f) << "position " << position;
        ASSERT_EQ (rig.ringRight[position], written ? 0.0f : 7.0f) << "position " << position;
    }

    // The calls that did nothing left the state as new: the impulse response
    // matches that of a reverb that never saw them.
    ReverbRig fresh;
    std::fill (fresh.ringLeft.begin(), fresh.ringLeft.end(), 7.0f);
    std::fill (fresh.ringRight.begin(), fresh.ringRight.end(), 7.0f);
    fresh.ringIndex = 8190;
    std::vector<float> freshLeft = { 0.5f, 0.25f, -0.5f, 1.0f }, freshRight = freshLeft;
    fresh.process (freshLeft, freshRight);
    std::vector<float> silence (5000, 0.0f), silence2 (5000, 0.0f);
    rig.process (silence, silence2);
    std::vector<float> freshSilence (5000, 0.0f), freshSilence2 (5000, 0.0f);
    fresh.process (freshSilence, freshSilence2);
    EXPECT_EQ (rig.ringLeft, fresh.ringLeft);
    EXPECT_EQ (rig.ringRight, fresh.ringRight);
}

// The tail of an impulse, as the left wet ring holds it: the energy of each
// block of blockFrames samples, in dB, one entry per block.
std::vector<double> tailBlockLevelsDb (ReverbRig& rig, int blocks, int blockFrames,
                                       double (*weigh) (const float* samples, int frames))
{
    std::vector<double> levels;
    auto left = impulse (blockFrames), right = impulse (blockFrames);
    for (int block = 0; block < blocks; ++block)
    {
        const int start = rig.ringIndex;
        rig.process (left, right);
        // The ring is twice the block: the block's samples lie unwrapped from start on.
        levels.push_back (10.0 * std::log10 (weigh (rig.ringLeft.data() + start, blockFrames) + 1e-30));
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
    }
    return levels;
}

double energy (const float* samples, int frames)
{
    double sum = 0.0;
    for (int i = 0; i < frames; ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return sum;
}

// The energy of the first difference: mostly what lies above a few kHz.
double highEnergy (const float* samples, int frames)
{
    double sum = 0.0;
    for (int i = 1; i < frames; ++i)
    {
        const double step = static_cast<double> (samples[i]) - samples[i - 1];
        sum += step * step;
    }
    return sum;
}

constexpr int tailBlockFrames = 4096;
constexpr double voicedRate = 44100.0; // the rate the reverb is voiced at

TEST (Reverb, tailDecaysAsTheRoomSizesCombsRing)
{
    // Room size 0.9 gives every comb a feedback of 0.952: -0.427 dB per trip,
    // so the tail falls by 60 dB in between 3.5 s (the shortest comb, 1116
    // samples) and 5.2 s (the longest on the left, 1617), at 44100 Hz.
    ReverbRig rig;
    const auto levels = tailBlockLevelsDb (rig, 33, tailBlockFrames, energy);

    // A straight line through the levels from 1 s to 3 s.
    double sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    int count = 0;
    for (size_t block = 11; block < levels.size(); ++block)
    {
        const double t = static_cast<double> (block) * tailBlockFrames / voicedRate;
        sumT += t;
        sumL += levels[block];
        sumTT += t * t;
        sumTL += t * levels[block];
        ++count;
    }
    const double slopeDbPerSecond = (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT);
    const double decaySeconds = -60.0 / slopeDbPerSecond;
    EXPECT_GT (decaySeconds, 3.5);
    EXPECT_LT (decaySeconds, 5.2);
}

TEST (Reverb, tailFallsBy60DecibelsWithinItsDecayBound)
{
    // Noise for a second, then silence: the left ring's blocks after the input
    // stopped, against the level of the last block with input.
    ReverbRig rig;
    constexpr int noiseBlocks = 11, blocks = 80;
    std::vector<double> levels;
    for (int block = 0; block < blocks; ++block)
    {
        auto left = block < noiseBlocks ? noise (tailBlockFrames, (unsigned) block) : std::vector<float> (tailBlockFrames, 0.0f);
        auto right = left;
        const int start = rig.ringIndex;
        rig.process (left, right);
        levels.push_back (10.0 * std::log10 (energy (rig.ringLeft.data() + start, tailBlockFrames) + 1e-30));
    }

    int lastAbove = noiseBlocks - 1;
    for (int block = noiseBlocks; block < blocks; ++block)
        if (levels[(size_t) block] > levels[noiseBlocks - 1] - 60.0)
            lastAbove = block;
    ASSERT_LT (lastAbove, blocks - 1) << "the tail outlasts the run";
    const double measured = (double) (lastAbove + 1 - noiseBlocks) * tailBlockFrames;
    const double bound = dsp::reverbDecaySamples (0.9f, 60.0);
    EXPECT_LE (measured, bound);
    // A bound, not a guess: the slowest comb sets the pace.
    EXPECT_GT (measured, 0.6 * bound);
}

TEST (Reverb, dampingDarkensTheTail)
{
    struct Case
    {
        float damp;
        double minDarkeningDb;
        double maxDarkeningDb;
    };
    // Damping 0.55 low-passes every trip round a comb (0.22 of the last
    // output), so the highs die tens of dB faster than the lows over two
    // seconds; without damping every frequency decays alike.
    const Case cases[] = { { 0.55f, 8.0, 200.0 }, { 0.0f, -3.0, 3.0 } };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testing::Message() << "damp " << testCase.damp);
        ReverbRig all (1.0f, 0.5f, testCase.damp), high (1.0f, 0.5f, testCase.damp);
        const auto levels = tailBlockLevelsDb (all, 24, tailBlockFrames, energy);
        const auto highLevels = tailBlockLevelsDb (high, 24, tailBlockFrames, highEnergy);
        // The share of the highs at 0.2 s and at 2.1 s.
        const double early = highLevels[2] - levels[2];
        const double late = highLevels[23] - levels[23];
        EXPECT_GT (early - late, testCase.minDarkeningDb);
        EXPECT_LT (early - late, testCase.maxDarkeningDb);
    }
}

TEST (Reverb, createStoresTheVoicingTheProcessorRelieson)
{
    const ReverbPointer reverb (dsp::reverbCreate (1.0f, 0.2f, 0.55f, 0.9f));
    EXPECT_FLOAT_EQ (reverb->wet, 0.6f);
    EXPECT_FLOAT_EQ (reverb->wet1, 0.6f);
    EXPECT_FLOAT_EQ (reverb->wet2, 0.0f);
    EXPECT_EQ (reverb->combs[0][0]->size, 1116);
    EXPECT_EQ (reverb->combs[1][7]->size, 1640);
    EXPECT_EQ (reverb->allPasses[0][0]->size, 556);
    EXPECT_EQ (reverb->allPasses[1][3]->size, 248);

    // A 100 Hz Butterworth high-pass at 44100 Hz.
    EXPECT_NEAR (reverb->hpB0, 0.98998, 1e-5);
    EXPECT_NEAR (reverb->hpB1, -1.97995, 1e-5);
    EXPECT_NEAR (reverb->hpB2, 0.98998, 1e-5);
    EXPECT_NEAR (reverb->hpA1, -1.97985, 1e-5);
    EXPECT_NEAR (reverb->hpA2, 0.98005, 1e-5);
}

TEST (Reverb, processingDoesNotAllocate)
{
    ReverbRig rig;
    auto left = noise (8192, 6), right = noise (8192, 7);
    vexmire::test::HeapCounter heap;
    rig.process (left, right);
    EXPECT_EQ (heap.allocations(), 0u);
}

// Caps the address space at what the process holds and uses up every free
// byte the allocator still has, so the next allocation fails. The pointers go
// through a volatile so that the compiler keeps the leaked allocations. Runs
// only in the death test's child; leaves it with code 2 if the cap cannot be
// set or the allocator hands out more than the cap could explain.
void exhaustMemory()
{
    long pages = 0;
    std::ifstream ("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t> (pages) * static_cast<rlim_t> (sysconf (_SC_PAGESIZE));
    const rlimit cap = { limit, limit };
    if (pages <= 0 || setrlimit (RLIMIT_AS, &cap) != 0)
        std::_Exit (2);

    void* volatile kept = nullptr;
    size_t taken = 0;
    const auto take = [&] (size_t size) {
        while ((kept = std::malloc (size)) != nullptr)
            if ((taken += size) > limit)
                std::_Exit (2);
    };
    for (size_t size = 65536; size >= 8; size /= 2)
        take (size);
    while ((kept = std::calloc (1, sizeof (SchroederReverb))) != nullptr)
        if ((taken += sizeof (SchroederReverb)) > limit)
            std::_Exit (2);
}

#if defined(__SANITIZE_ADDRESS__)
#define VEXMIRE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXMIRE_ADDRESS_SANITIZER 1
#endif
#endif

TEST (ReverbDeathTest, exhaustedMemoryPrintsTheTextAndRefusesWithoutEndingTheProcess)
{
#ifdef VEXMIRE_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator reserves its address space up front, so a cap cannot starve it";
#endif
    GTEST_FLAG_SET (death_test_style, "fast");
    EXPECT_EXIT (
        {
            // The death test reads standard error: send standard output there.
            std::fflush (stdout);
            dup2 (STDERR_FILENO, STDOUT_FILENO);
            std::setvbuf (stdout, nullptr, _IONBF, 0);
            exhaustMemory();
            std::_Exit (dsp::reverbCreate (1.0f, 0.0f, 0.55f, 0.9f) == nullptr ? 0 : 3);
        },
        testing::ExitedWithCode (0), "^Schroeder reverb allocation failed!\n$");
}

// Hands out zeroed memory until the allocation numbered failingAllocation
// (from 1), which fails; counts the calls.
int failingAllocation = 0;
int allocationCalls = 0;

void* allocationThatFailsOnce (std::size_t count, std::size_t size)
{
    return ++allocationCalls == failingAllocation ? nullptr : std::calloc (count, size);
}

TEST (Reverb, failedAllocationPrintsItsTextGivesBackWhatItTookAndReturnsNull)
{
    // The record, then per channel eight combs and four delay stages, each a
    // record followed by its buffer: 49 allocations.
    struct Case
    {
        int failing;
        const char* text;
    };
    const Case cases[] = {
        { 1, "Schroeder reverb allocation failed!\n" },
        { 2, "Comb filter allocation failed!\n" },
        { 3, "Comb filter buffer allocation failed!\n" },
        { 18, "All-pass filter allocation failed!\n" },
        { 19, "All-pass filter buffer allocation failed!\n" },
        { 41, "Comb filter buffer allocation failed!\n" }, // the last right comb
        { 49, "All-pass filter buffer allocation failed!\n" }, // the last allocation
    };

    for (const auto& testCase : cases)
    {
        failingAllocation = testCase.failing;
        allocationCalls = 0;
        testing::internal::CaptureStdout();
        SchroederReverb* reverb = nullptr;
        std::int64_t bytesHeld = 0;
        std::size_t allocations = 0, releases = 0;
        {
            const vexmire::test::HeapCounter heap;
            reverb = dsp::reverbCreate (1.0f, 0.0f, 0.55f, 0.9f, allocationThatFailsOnce);
            bytesHeld = heap.bytesHeld();
            allocations = heap.allocations();
            releases = heap.releases();
        }
        EXPECT_EQ (testing::internal::GetCapturedStdout(), testCase.text) << testCase.failing;
        EXPECT_EQ (reverb, nullptr) << testCase.failing;
        if (vexmire::test::HeapCounter::seesCAllocations())
        {
            EXPECT_EQ (bytesHeld, 0) << testCase.failing;
            EXPECT_EQ (allocations, releases) << testCase.failing;
        }
        EXPECT_EQ (allocationCalls, testCase.failing) << "nothing is asked for after the failure";
    }

    // With every allocation granted, nothing is printed.
    failingAllocation = 50;
    allocationCalls = 0;
    testing::internal::CaptureStdout();
    const ReverbPointer reverb (dsp::reverbCreate (1.0f, 0.0f, 0.55f, 0.9f, allocationThatFailsOnce));
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    EXPECT_NE (reverb, nullptr);
    EXPECT_EQ (allocationCalls, 49);
}

} // namespace
