// Hosts that break the VST3 rules, calling the bundle through the VST3
// interface itself: JUCE's own hosting keeps to the rules. One sends process()
// calls that a host must not send; another changes the set-up from one thread
// while a second processes.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1

#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#include <juce_events/juce_events.h>

#include "tests/support/MessageLoop.h"
#include "tests/support/Vst3Process.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{

constexpr int channelCount = 2;
constexpr int blockFrames = 512;
constexpr double toneHz = 700.0;
constexpr double toneAmplitude = 0.2;

// One instance of the bundle, prepared by JUCE's host at 48 kHz, whose
// IComponent and IAudioProcessor the test then calls itself.
class RuleBreakingHost
{
public:
    RuleBreakingHost (juce::VST3PluginFormat& format, const juce::PluginDescription& description)
    {
        juce::String error;
        instance = format.createInstanceFromDescription (description, 48000.0, blockFrames, error);
        if (instance == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }
        // setupProcessing() at 48 kHz, then setActive (true).
        instance->prepareToPlay (48000.0, blockFrames);

        struct ComponentOf : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance->getExtensions (visitor);
        component = visitor.component;
        if (component == nullptr
            || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk)
            ADD_FAILURE() << "the component has no IAudioProcessor";
    }

    ~RuleBreakingHost()
    {
        if (processor != nullptr)
            processor->release();
        if (instance != nullptr)
            instance->releaseResources();
    }

    bool isReady() const { return processor != nullptr; }

    Steinberg::tresult setupProcessing (double sampleRate, Steinberg::int32 sampleSize = Steinberg::Vst::kSample32)
    {
        Steinberg::Vst::ProcessSetup setup {};
        setup.processMode = Steinberg::Vst::kRealtime;
        setup.symbolicSampleSize = sampleSize;
        setup.maxSamplesPerBlock = blockFrames;
        setup.sampleRate = sampleRate;
        return processor->setupProcessing (setup);
    }

    Steinberg::tresult setActive (bool active) { return component->setActive (active ? 1 : 0); }

    int latency() { return (int) processor->getLatencySamples(); }

    // One process() call of a stereo block, separate input and output buffers.
    Steinberg::tresult process (float* const* input, float* const* output, int frames)
    {
        return vexmire::test::processStereo (*processor, input, output, frames);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

// A steady tone, block by block, at whatever rate each block is made for.
class Tone
{
public:
    void next (std::array<std::vector<float>, channelCount>& block, double sampleRate)
    {
        const auto step = 2.0 * juce::MathConstants<double>::pi * toneHz / sampleRate;
        for (int frame = 0; frame < blockFrames; ++frame)
        {
            const auto sample = (float) (toneAmplitude * std::sin (phase));
            phase = std::fmod (phase + step, 2.0 * juce::MathConstants<double>::pi);
            for (auto& channel : block)
                channel[(size_t) frame] = sample;
        }
    }

private:
    double phase = 0.0;
};

struct BlockBuffers
{
    std::array<std::vector<float>, channelCount> in { std::vector<float> ((size_t) blockFrames), std::vector<float> ((size_t) blockFrames) };
    std::array<std::vector<float>, channelCount> out { std::vector<float> ((size_t) blockFrames), std::vector<float> ((size_t) blockFrames) };
    float* inPointers[channelCount] = { in[0].data(), in[1].data() };
    float* outPointers[channelCount] = { out[0].data(), out[1].data() };

    bool outputIsFinite() const
    {
        return std::all_of (out.begin(), out.end(), [] (const auto& channel) {
            return std::all_of (channel.begin(), channel.end(), [] (float sample) { return std::isfinite (sample); });
        });
    }

    // Level of the output in dB over both channels; very low for silence.
    double outputLevelDb() const
    {
        double sum = 0.0;
        for (const auto& channel : out)
            for (auto sample : channel)
                sum += (double) sample * (double) sample;
        return 10.0 * std::log10 (sum / (double) (channelCount * blockFrames) + 1.0e-30);
    }
};

class Vst3RuleBreakingHostTest : public HostedBundleTest
{
};

//==============================================================================
// Calls that a host must not send: refused or answered with silence, and the
// instance processes as before once the host sends a proper call again.

struct BrokenCall
{
    const char* name;
    bool nullInputBuses;
    bool nullOutputBuses;
    bool doubleBuffersAfterRefusal;
};

constexpr BrokenCall brokenCalls[] = {
    { "an input bus counted, no bus array", true, false, false },
    { "an output bus counted, no bus array", false, true, false },
    { "both counted, no bus arrays", true, true, false },
    { "64-bit buffers after 64-bit processing was refused", false, false, true },
};

TEST_F (Vst3RuleBreakingHostTest, brokenProcessCallsAreRefusedOrSilentAndTheNextGoodCallPlays)
{
    for (const auto& call : brokenCalls)
    {
        SCOPED_TRACE (call.name);
        RuleBreakingHost host (*format, *descriptions[0]);
        ASSERT_TRUE (host.isReady());

        if (call.doubleBuffersAfterRefusal)
        {
            ASSERT_NE (host.setupProcessing (48000.0, Steinberg::Vst::kSample64), Steinberg::kResultOk);
        }

        // The host's buffers as it would hand them over: a loud tone in, and
        // output buffers holding what the host left in them.
        constexpr double hostLeftover = 0.5;
        std::array<std::vector<double>, channelCount> in64, out64;
        std::array<std::vector<float>, channelCount> in32, out32;
        for (int channel = 0; channel < channelCount; ++channel)
        {
            in64[(size_t) channel].resize ((size_t) blockFrames);
            in32[(size_t) channel].resize ((size_t) blockFrames);
            for (int frame = 0; frame < blockFrames; ++frame)
            {
                in64[(size_t) channel][(size_t) frame] = 0.5 * std::sin (0.05 * frame);
                in32[(size_t) channel][(size_t) frame] = (float) in64[(size_t) channel][(size_t) frame];
            }
            out64[(size_t) channel].assign ((size_t) blockFrames, hostLeftover);
            out32[(size_t) channel].assign ((size_t) blockFrames, (float) hostLeftover);
        }
        double* in64Pointers[channelCount] = { in64[0].data(), in64[1].data() };
        double* out64Pointers[channelCount] = { out64[0].data(), out64[1].data() };
        float* in32Pointers[channelCount] = { in32[0].data(), in32[1].data() };
        float* out32Pointers[channelCount] = { out32[0].data(), out32[1].data() };

        Steinberg::Vst::AudioBusBuffers inputBus {}, outputBus {};
        inputBus.numChannels = channelCount;
        outputBus.numChannels = channelCount;
        if (call.doubleBuffersAfterRefusal)
        {
            inputBus.channelBuffers64 = in64Pointers;
            outputBus.channelBuffers64 = out64Pointers;
        }
        else
        {
            inputBus.channelBuffers32 = in32Pointers;
            outputBus.channelBuffers32 = out32Pointers;
        }

        Steinberg::Vst::ProcessData data {};
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = call.doubleBuffersAfterRefusal ? Steinberg::Vst::kSample64 : Steinberg::Vst::kSample32;
        data.numSamples = blockFrames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = call.nullInputBuses ? nullptr : &inputBus;
        data.outputs = call.nullOutputBuses ? nullptr : &outputBus;

        const auto result = host.processor->process (data);

        // Whatever output buffers the host passed are silent, or, refused,
        // left as the host had them: never the plug-in's garbage.
        for (int channel = 0; channel < channelCount; ++channel)
        {
            for (int frame = 0; frame < blockFrames; ++frame)
            {
                const auto sample = call.doubleBuffersAfterRefusal ? out64[(size_t) channel][(size_t) frame]
                                                                   : (double) out32[(size_t) channel][(size_t) frame];
                const auto leftAsItWas = result != Steinberg::kResultOk && sample == hostLeftover;
                ASSERT_TRUE (sample == 0.0 || leftAsItWas) << "channel " << channel << " frame " << frame << ": " << sample;
            }
        }

        // A proper call afterwards plays the tone.
        BlockBuffers buffers;
        Tone tone;
        double level = -1000.0;
        for (int block = 0; block < 20; ++block)
        {
            tone.next (buffers.in, 48000.0);
            ASSERT_EQ (host.process (buffers.inPointers, buffers.outPointers, blockFrames), Steinberg::kResultOk);
            ASSERT_TRUE (buffers.outputIsFinite());
            level = buffers.outputLevelDb();
        }
        EXPECT_GT (level, -60.0);
    }
}

//==============================================================================
// The set-up changed from one thread while another processes.

constexpr std::array<double, 3> rates { 44100.0, 48000.0, 96000.0 };
// What a re-prepared chain takes to sound steady again: the cabinet's and the
// models' memory of the silence before.
constexpr double settleSeconds = 0.25;
constexpr double levelToleranceDb = 0.5;

struct SteadySound
{
    int latency = 0;
    double levelDb = 0.0;
};

// The latency and steady tone level of an instance set up at each rate the
// way the rules say: deactivated, set up, activated.
std::array<SteadySound, rates.size()> measureSteadySounds (RuleBreakingHost& host)
{
    std::array<SteadySound, rates.size()> sounds;
    for (size_t i = 0; i < rates.size(); ++i)
    {
        host.setActive (false);
        EXPECT_EQ (host.setupProcessing (rates[i]), Steinberg::kResultOk);
        host.setActive (true);
        sounds[i].latency = host.latency();

        BlockBuffers buffers;
        Tone tone;
        const auto settleBlocks = (int) (settleSeconds * rates[i]) / blockFrames + 1;
        double sum = 0.0;
        constexpr int measuredBlocks = 40;
        for (int block = 0; block < settleBlocks + measuredBlocks; ++block)
        {
            tone.next (buffers.in, rates[i]);
            host.process (buffers.inPointers, buffers.outPointers, blockFrames);
            if (block >= settleBlocks)
                sum += std::pow (10.0, buffers.outputLevelDb() / 10.0);
        }
        sounds[i].levelDb = 10.0 * std::log10 (sum / measuredBlocks);
    }
    return sounds;
}

TEST_F (Vst3RuleBreakingHostTest, aNewRateWhileActiveTakesEffectWithItsLatency)
{
    RuleBreakingHost host (*format, *descriptions[0]);
    ASSERT_TRUE (host.isReady());
    const auto steady = measureSteadySounds (host);
    // The rates must differ in what the host sees, or this shows nothing.
    ASSERT_NE (steady[1].latency, steady[2].latency);

    for (const auto& [from, to] : { std::pair { 1, 2 }, std::pair { 2, 0 }, std::pair { 0, 1 } })
    {
        SCOPED_TRACE (juce::String (rates[(size_t) from]) + " Hz to " + juce::String (rates[(size_t) to]) + " Hz");
        host.setActive (false);
        ASSERT_EQ (host.setupProcessing (rates[(size_t) from]), Steinberg::kResultOk);
        host.setActive (true);

        BlockBuffers buffers;
        Tone tone;
        for (int block = 0; block < 20; ++block)
        {
            tone.next (buffers.in, rates[(size_t) from]);
            host.process (buffers.inPointers, buffers.outPointers, blockFrames);
        }

        // Against the rules: a new rate while active.
        if (host.setupProcessing (rates[(size_t) to]) != Steinberg::kResultOk)
        {
            // Refused: the old set-up stays, as the host was told.
            EXPECT_EQ (host.latency(), steady[(size_t) from].latency);
            continue;
        }

        EXPECT_EQ (host.latency(), steady[(size_t) to].latency);
        const auto settleBlocks = (int) (settleSeconds * rates[(size_t) to]) / blockFrames + 1;
        for (int block = 0; block < settleBlocks + 10; ++block)
        {
            tone.next (buffers.in, rates[(size_t) to]);
            host.process (buffers.inPointers, buffers.outPointers, blockFrames);
            if (block >= settleBlocks)
            {
                ASSERT_NEAR (buffers.outputLevelDb(), steady[(size_t) to].levelDb, levelToleranceDb) << "block " << block;
            }
        }
    }
}

// How long the host thread keeps changing the set-up.
constexpr auto stormDuration = std::chrono::seconds (60);

// What the host thread publishes about the set-up: a version that is odd
// while a change is being made, and the set-up the last change left.
struct PublishedSetUp
{
    std::atomic<std::uint64_t> version { 0 };
    std::atomic<bool> active { true };
    std::atomic<int> rateIndex { 1 };
    // Frames processed wholly under the latest version, counted by the
    // processing thread.
    std::atomic<std::uint64_t> framesVersion { 0 };
    std::atomic<std::int64_t> framesUnderVersion { 0 };
};

struct StormFindings
{
    std::atomic<int> exceptions { 0 };
    std::atomic<int> nonFiniteBlocks { 0 };
    std::atomic<int> blocksOffTheirSetUp { 0 };
    std::atomic<int> refusedBlocks { 0 };
    std::array<std::atomic<int>, rates.size()> checkedBlocks {};
    std::atomic<double> worstDeviationDb { 0.0 };
    std::atomic<long> blocks { 0 };
};

TEST_F (Vst3RuleBreakingHostTest, setUpChangedFromAnotherThreadWhileProcessingNeverCrashesNorPlaysOffItsSetUp)
{
    RuleBreakingHost host (*format, *descriptions[0]);
    ASSERT_TRUE (host.isReady());
    const auto steady = measureSteadySounds (host);

    host.setActive (false);
    ASSERT_EQ (host.setupProcessing (rates[1]), Steinberg::kResultOk);
    host.setActive (true);

    PublishedSetUp setUp;
    StormFindings findings;
    std::atomic<bool> stop { false };

    // The audio thread: block after block, as fast as it goes.
    std::thread audio ([&] {
        BlockBuffers buffers;
        Tone tone;
        std::uint64_t lastVersion = 0;
        std::int64_t framesUnderLastVersion = 0;
        while (! stop.load())
        {
            const auto before = setUp.version.load();
            const auto active = setUp.active.load();
            const auto rateIndex = (size_t) setUp.rateIndex.load();
            tone.next (buffers.in, rates[rateIndex]);
            try
            {
                if (host.process (buffers.inPointers, buffers.outPointers, blockFrames) != Steinberg::kResultOk)
                    ++findings.refusedBlocks;
            }
            catch (...)
            {
                ++findings.exceptions;
            }
            const auto after = setUp.version.load();
            ++findings.blocks;
            if (! buffers.outputIsFinite())
                ++findings.nonFiniteBlocks;

            // Only a block that no change overlapped has a set-up to be held to.
            if (before != after || (before & 1) != 0)
                continue;
            if (before != lastVersion)
            {
                lastVersion = before;
                framesUnderLastVersion = 0;
            }

            const auto settled = framesUnderLastVersion >= (std::int64_t) (settleSeconds * rates[rateIndex]);
            if (active && settled)
            {
                const auto levelDb = buffers.outputLevelDb();
                const auto silent = levelDb < -120.0;
                const auto deviation = std::abs (levelDb - steady[rateIndex].levelDb);
                if (! silent && deviation > levelToleranceDb)
                {
                    ++findings.blocksOffTheirSetUp;
                    if (deviation > findings.worstDeviationDb.load())
                        findings.worstDeviationDb = deviation;
                }
                else if (! silent)
                {
                    ++findings.checkedBlocks[rateIndex];
                }
            }

            framesUnderLastVersion += blockFrames;
            setUp.framesUnderVersion = framesUnderLastVersion;
            setUp.framesVersion = before;
        }
    });

    // The host thread, here the message thread as in most hosts: every 10 to
    // 100 ms a deactivation, an activation or a new rate, in an order fixed by
    // the seed. Each set-up also waits until the audio thread has played it
    // long enough to be held to it, so a slow machine still checks each one.
    std::mt19937 random (31);
    std::uniform_int_distribution<int> pause (10, 100);
    std::uniform_int_distribution<int> action (0, 3);
    int latencyMismatches = 0, changes = 0, hostExceptions = 0;
    bool processingStalled = false;
    const auto end = std::chrono::steady_clock::now() + stormDuration;
    while (std::chrono::steady_clock::now() < end && ! processingStalled)
    {
        const auto choice = action (random);
        const auto wasActive = setUp.active.load();
        auto rateIndex = setUp.rateIndex.load();

        setUp.version.fetch_add (1); // odd: a change is under way
        try
        {
            if (choice == 0)
            {
                host.setActive (! wasActive);
                setUp.active = ! wasActive;
            }
            else
            {
                // Any rate, active or not; a refusal keeps the rate it had.
                const auto newRate = choice - 1;
                if (host.setupProcessing (rates[(size_t) newRate]) == Steinberg::kResultOk)
                    rateIndex = newRate;
                setUp.rateIndex = rateIndex;
            }
            if (setUp.active.load() && host.latency() != steady[(size_t) rateIndex].latency)
                ++latencyMismatches;
        }
        catch (...)
        {
            ++hostExceptions;
        }
        const auto version = setUp.version.fetch_add (1) + 1; // even: done
        ++changes;

        // The host's pacing, during which its message loop runs.
        const auto pauseEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds (pause (random));
        const auto settleFrames = (std::int64_t) (settleSeconds * rates[(size_t) rateIndex]) + 4 * blockFrames;
        processingStalled = ! vexmire::test::runMessageLoopUntil ([&] {
            return std::chrono::steady_clock::now() >= pauseEnd && setUp.framesVersion.load() == version
                   && setUp.framesUnderVersion.load() >= settleFrames;
        });
    }

    stop = true;
    audio.join();

    std::cout << changes << " set-up changes, " << findings.blocks.load() << " blocks; checked per rate:";
    for (const auto& count : findings.checkedBlocks)
        std::cout << ' ' << count.load();
    std::cout << std::endl;

    EXPECT_FALSE (processingStalled) << "the audio thread made no progress under a set-up";
    EXPECT_EQ (hostExceptions, 0);
    EXPECT_EQ (findings.exceptions.load(), 0);
    EXPECT_EQ (findings.nonFiniteBlocks.load(), 0);
    EXPECT_EQ (findings.refusedBlocks.load(), 0);
    EXPECT_EQ (latencyMismatches, 0);
    EXPECT_EQ (findings.blocksOffTheirSetUp.load(), 0) << "worst " << findings.worstDeviationDb.load() << " dB off";
    for (size_t i = 0; i < rates.size(); ++i)
        EXPECT_GT (findings.checkedBlocks[i].load(), 0) << rates[i] << " Hz was never played steadily";

    // Left active at some rate; the host's own release follows.
    host.setActive (false);
}

} // namespace
