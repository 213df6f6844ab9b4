#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace
{

constexpr int blockSize = 512;
constexpr int channelCount = 2;

// The host's names and ranges of the parameters the sessions automate.
struct Range
{
    const char* name;
    float minimum, maximum;
};
constexpr Range ranges[] = {
    { "Input Gain", -20.0f, 20.0f },
    { "Output Gain", -20.0f, 20.0f },
    { "Presence", -6.0f, 6.0f },
    { "Thickness", -6.0f, 6.0f },
    { "Reverb", 0.0f, 1.0f },
    { "Amp Gain", 1.0f, 10.0f },
    { "Is Amp 1", 0.0f, 1.0f },
    { "IR Selection", 0.0f, 15.0f },
    { "Noise Gate", -100.0f, 0.0f },
};

float normalised (const juce::String& name, float value)
{
    for (const auto& range : ranges)
        if (name == range.name)
            return (value - range.minimum) / (range.maximum - range.minimum);
    throw std::runtime_error (("no range for " + name).toStdString());
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* candidate : processor.getParameters())
        if (candidate->getName (100) == name)
            return *candidate;
    throw std::runtime_error (("no parameter " + name).toStdString());
}

// One automation point: from block on, the parameter holds value (in its units).
struct Point
{
    int block;
    const char* name;
    float value;
};

// A session with automation on every parameter that shapes the sound: both
// amps and gain steps, all 16 cabinets the parameter names, the tone, the
// gate, the reverb and both gains.
std::vector<Point> sessionAutomation()
{
    std::vector<Point> points {
        { 6, "Amp Gain", 3.0f },
        { 20, "Is Amp 1", 0.0f },
        { 33, "Amp Gain", 7.5f },
        { 47, "Is Amp 1", 1.0f },
        { 61, "Amp Gain", 5.5f },
        { 52, "Thickness", 4.0f },
        { 150, "Thickness", -3.0f },
        { 71, "Presence", -5.0f },
        { 170, "Presence", 3.5f },
        { 90, "Noise Gate", -50.0f },
        { 200, "Noise Gate", -100.0f },
        { 100, "Reverb", 0.5f },
        { 190, "Reverb", 0.0f },
        { 120, "Input Gain", 6.0f },
        { 130, "Output Gain", -6.0f },
    };
    for (int cabinet = 1; cabinet <= 16; ++cabinet)
        points.push_back ({ 3 + 13 * cabinet, "IR Selection", (float) (cabinet % 16) });
    return points;
}

constexpr int sessionBlocks = 3 + 13 * 16 + 20;

// Plucks of an A2 string every quarter second, so that every point falls on sound.
juce::AudioBuffer<float> sessionInput (double sampleRate)
{
    const int length = sessionBlocks * blockSize;
    juce::AudioBuffer<float> input (channelCount, length);
    const auto pluckLength = (int) (sampleRate / 4.0);
    for (int frame = 0; frame < length; ++frame)
    {
        const auto time = (double) (frame % pluckLength) / sampleRate;
        double sample = 0.0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            sample += std::exp (-time * (3.0 + 2.0 * harmonic)) / harmonic
                      * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * harmonic * time);
        for (int channel = 0; channel < channelCount; ++channel)
            input.setSample (channel, frame, (float) (0.3 * sample));
    }
    return input;
}

// Renders the session through processor block by block, the automation
// points of each block set before it, as a host's parameter changes; after
// each block, afterBlock (block) runs.
std::vector<float> renderSession (juce::AudioProcessor& processor,
                                  const std::vector<Point>& points,
                                  const std::function<void (int)>& afterBlock = {})
{
    const auto input = sessionInput (48000.0);
    std::vector<float> output;
    output.reserve ((size_t) (input.getNumSamples() * channelCount));
    juce::AudioBuffer<float> block (channelCount, blockSize);
    juce::MidiBuffer midi;
    for (int index = 0; index < sessionBlocks; ++index)
    {
        for (const auto& point : points)
            if (point.block == index)
                parameterNamed (processor, point.name).setValueNotifyingHost (normalised (point.name, point.value));

        for (int channel = 0; channel < channelCount; ++channel)
            block.copyFrom (channel, 0, input, channel, index * blockSize, blockSize);
        processor.processBlock (block, midi);
        for (int channel = 0; channel < channelCount; ++channel)
            output.insert (output.end(), block.getReadPointer (channel), block.getReadPointer (channel) + blockSize);
        if (afterBlock)
            afterBlock (index);
    }
    return output;
}

enum class Pace
{
    offline, // as fast as it runs, the message loop idle
    offlineBusyMessageThread, // as fast as it runs, the message thread held up 50 ms at random moments
    realTime, // one block per block length, the message loop running
};

class Vst3BounceTest : public HostedBundleTest
{
protected:
    // The session through a new instance of the bundle, rendered on a thread
    // of its own as a host's export does, at pace.
    static std::vector<float> bounce (Pace pace, const std::vector<Point>& points)
    {
        auto instance = createInstance (48000.0, blockSize);
        if (instance == nullptr)
            return {};
        instance->prepareToPlay (48000.0, blockSize);

        std::atomic<bool> done { false };
        std::vector<float> output;
        const auto blockLength = std::chrono::microseconds ((long long) (1.0e6 * blockSize / 48000.0));
        std::thread audio ([&] {
            const auto start = std::chrono::steady_clock::now();
            output = renderSession (*instance, points, [&] (int block) {
                if (pace == Pace::realTime)
                    std::this_thread::sleep_until (start + (block + 1) * blockLength);
            });
            done = true;
        });

        juce::Random random (31);
        while (! done.load())
        {
            if (pace == Pace::offline)
            {
                std::this_thread::yield();
                continue;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (1 + random.nextInt (20));
            (void) vexmire::test::runMessageLoopUntil ([&] { return done.load() || std::chrono::steady_clock::now() >= until; });
            if (pace == Pace::offlineBusyMessageThread && random.nextInt (3) == 0)
                juce::Thread::sleep (50);
        }
        audio.join();
        instance->releaseResources();
        return output;
    }

    // The session through the processor itself, each point set right before
    // its block on this thread: what "takes effect in its block" sounds like.
    static std::vector<float> renderDirect (const std::vector<Point>& points)
    {
        EqAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        return renderSession (processor, points);
    }
};

TEST_F (Vst3BounceTest, sessionBouncesBitForBitTheSameAtAnyPaceAndEachPointLandsInItsBlock)
{
    const auto points = sessionAutomation();
    const auto offline = bounce (Pace::offline, points);
    ASSERT_EQ (offline.size(), (size_t) (sessionBlocks * blockSize * channelCount));

    float peak = 0.0f;
    for (const auto sample : offline)
    {
        ASSERT_TRUE (std::isfinite (sample));
        peak = std::max (peak, std::abs (sample));
    }
    ASSERT_GT (peak, 0.01f);

    EXPECT_TRUE (bounce (Pace::offlineBusyMessageThread, points) == offline) << "with the message thread held up";
    EXPECT_TRUE (bounce (Pace::realTime, points) == offline) << "paced in real time";
    EXPECT_TRUE (renderDirect (points) == offline) << "each point set right before its block";
}

TEST_F (Vst3BounceTest, pointOfEachSoundParameterIsHeardFromTheBlockItFallsIn)
{
    // A point one block later changes the output from that block on, and not
    // before: the point is heard in the block it falls in, not later.
    const auto points = sessionAutomation();
    const auto reference = renderDirect (points);
    const auto blockOf = [] (size_t index) { return (int) (index / (size_t) (blockSize * channelCount)); };

    for (const auto* name : { "Amp Gain", "Is Amp 1", "IR Selection", "Thickness", "Presence" })
    {
        SCOPED_TRACE (name);
        auto moved = points;
        int pointBlock = -1;
        for (auto& point : moved)
            if (juce::String (point.name) == name && pointBlock < 0)
                pointBlock = point.block++;
        ASSERT_GE (pointBlock, 0);

        const auto delayed = renderDirect (moved);
        size_t first = 0;
        while (first < reference.size() && delayed[first] == reference[first])
            ++first;
        ASSERT_LT (first, reference.size()) << "the point changed nothing";
        EXPECT_EQ (blockOf (first), pointBlock);
    }
}

// Blocks of a steady chord through instance; returns the RMS of the last
// measureBlocks of them, and fails the test on a sample that is not finite.
float renderSteady (juce::AudioPluginInstance& instance, int blocks, int measureBlocks, int& position)
{
    juce::AudioBuffer<float> block (channelCount, blockSize);
    juce::MidiBuffer midi;
    double squares = 0.0;
    for (int index = 0; index < blocks; ++index)
    {
        for (int frame = 0; frame < blockSize; ++frame, ++position)
        {
            const auto time = position / 48000.0;
            const auto sample = 0.1 * (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * time) + std::sin (2.0 * juce::MathConstants<double>::pi * 165.0 * time));
            for (int channel = 0; channel < channelCount; ++channel)
                block.setSample (channel, frame, (float) sample);
        }
        instance.processBlock (block, midi);
        for (int frame = 0; frame < blockSize; ++frame)
        {
            const auto sample = block.getSample (0, frame);
            EXPECT_TRUE (std::isfinite (sample));
            if (index >= blocks - measureBlocks)
                squares += (double) sample * sample;
        }
    }
    return (float) std::sqrt (squares / (double) (juce::jmax (1, measureBlocks) * blockSize));
}

TEST_F (Vst3BounceTest, nonFiniteAndOutOfRangeValuesOfEveryParameterGiveWayToTheNextGoodValue)
{
    auto instance = createInstance (48000.0, blockSize);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, blockSize);

    constexpr int blocksPer100Ms = 10; // 512 frames at 48 kHz: 10.7 ms
    constexpr int badBlocks = 28; // 0.3 s
    int position = 0;
    const auto reference = renderSteady (*instance, 4 * blocksPer100Ms, blocksPer100Ms, position);
    ASSERT_GT (reference, 1.0e-3f);

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A NaN reaches the processor as such and must give way at once. An
    // infinite or out-of-range normalised value arrives as the end of the
    // range, a value like any other, which the gains' and the model's 0.2 s
    // ramps then leave as they leave any value.
    const struct
    {
        const char* what;
        std::vector<float> values;
        int recoveryBlocks;
    } kinds[] = {
        { "NaN", { nan }, 5 }, // 50 ms
        { "infinite and out of range", { inf, -inf, 1.5f, -0.5f }, 25 }, // 0.25 s
    };

    // Through the VST3 parameter changes alone (set from the audio thread, so
    // the host queues them for the next block), then through
    // setParamNormalized as well (set on the message thread).
    for (const bool onMessageThread : { true, false })
    {
        // The plug-in's 24, in host order; the wrapper's bypass comes after them.
        const auto& parameters = instance->getParameters();
        ASSERT_EQ (parameters.size(), 25);
        for (int index = 0; index < 24; ++index)
        {
            auto& parameter = *parameters[index];
            const auto name = parameter.getName (100);
            const auto normal = parameter.getValue();
            for (const auto& kind : kinds)
            {
                SCOPED_TRACE (name + ", " + kind.what + (onMessageThread ? ", setParamNormalized" : ", parameter changes"));
                const auto play = [&] {
                    const auto perValue = badBlocks / (int) kind.values.size();
                    for (const auto value : kind.values)
                    {
                        parameter.setValue (value);
                        renderSteady (*instance, perValue, 0, position);
                    }
                    parameter.setValue (normal);
                    renderSteady (*instance, kind.recoveryBlocks, 0, position);
                    return renderSteady (*instance, blocksPer100Ms, blocksPer100Ms, position);
                };

                float level = 0.0f;
                if (onMessageThread)
                {
                    level = play();
                }
                else
                {
                    std::thread audio ([&] { level = play(); });
                    audio.join();
                }
                EXPECT_GT (level, 0.7f * reference);
                EXPECT_LT (level, 1.4f * reference);
            }
        }
    }
    instance->releaseResources();
}

// A host's transport, playing: the position it gives is the time in samples
// of the block about to be processed, which reaches the plug-in as the
// process context's project time.
struct Timeline : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 position = 0;
};

// Plays input[from, from + blocks × blockSize) through instance at its place
// on timeline; frames of channel 0.
std::vector<float> playFrom (juce::AudioPluginInstance& instance, Timeline& timeline, const juce::AudioBuffer<float>& input, int fromBlock, int toBlock)
{
    std::vector<float> output;
    juce::AudioBuffer<float> block (channelCount, blockSize);
    juce::MidiBuffer midi;
    for (int index = fromBlock; index < toBlock; ++index)
    {
        for (int channel = 0; channel < channelCount; ++channel)
            block.copyFrom (channel, 0, input, channel, index * blockSize, blockSize);
        timeline.position = (juce::int64) index * blockSize;
        instance.processBlock (block, midi);
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    }
    return output;
}

TEST_F (Vst3BounceTest, reopenedSessionRendersTheSameEveryTimeAndAsTheLiveOneFromTheRestorePoint)
{
    for (const auto rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        const auto blocksPerSecond = (int) (rate / blockSize);
        // Played, then a rest at which the session is saved, then played again.
        // The rest starts a second before the restore point, long enough for
        // the playing to have rung out of the chain (no reverb, the gate
        // closed, the converters' filters silent): the live chain then holds
        // what a new one holds, and the two agree from the restore point on.
        const int restoreBlock = 2 * blocksPerSecond;
        const int restEnd = restoreBlock + blocksPerSecond / 2;
        const int endBlock = restEnd + 2 * blocksPerSecond;
        auto input = sessionInput (rate);
        juce::AudioBuffer<float> session (channelCount, endBlock * blockSize);
        session.clear();
        for (int channel = 0; channel < channelCount; ++channel)
        {
            session.copyFrom (channel, 0, input, channel, 0, restoreBlock * blockSize - blocksPerSecond * blockSize);
            session.copyFrom (channel, restEnd * blockSize, input, channel, 0, (endBlock - restEnd) * blockSize);
        }

        juce::MemoryBlock saved;
        std::vector<float> live;
        {
            Timeline timeline;
            auto instance = createInstance (rate, blockSize);
            ASSERT_NE (instance, nullptr);
            instance->setPlayHead (&timeline);
            instance->prepareToPlay (rate, blockSize);
            for (const auto& point : std::vector<Point> { { 0, "Is Amp 1", 0.0f }, { 0, "Amp Gain", 6.5f }, { 0, "IR Selection", 4.0f }, { 0, "Thickness", 2.0f }, { 0, "Presence", -1.0f }, { 0, "Noise Gate", -70.0f } })
                parameterNamed (*instance, point.name).setValueNotifyingHost (normalised (point.name, point.value));
            playFrom (*instance, timeline, session, 0, restoreBlock);
            instance->getStateInformation (saved);
            live = playFrom (*instance, timeline, session, restoreBlock, endBlock);
            instance->releaseResources();
        }

        float peak = 0.0f;
        for (size_t frame = 0; frame < live.size(); ++frame)
            peak = std::max (peak, std::abs (live[frame]));
        ASSERT_GT (peak, 0.01f);

        std::vector<float> first;
        for (int run = 0; run < 5; ++run)
        {
            SCOPED_TRACE ("reopened " + juce::String (run + 1));
            Timeline timeline;
            auto instance = createInstance (rate, blockSize);
            ASSERT_NE (instance, nullptr);
            instance->setPlayHead (&timeline);
            instance->setStateInformation (saved.getData(), (int) saved.getSize());
            instance->prepareToPlay (rate, blockSize);
            const auto reopened = playFrom (*instance, timeline, session, restoreBlock, endBlock);
            instance->releaseResources();

            if (first.empty())
                first = reopened;
            EXPECT_TRUE (reopened == first);

            // A new chain takes its gains at once, and at 44.1 kHz its
            // converters take the phase of the timeline's position, so its
            // frames take the live chain's times. But there the live chain
            // has run a number of frames that is no multiple of the amp
            // model's or the cabinet's blocks, whose sums follow that layout:
            // their rounding, magnified by the model's gain, shows at about
            // 1e-4 of the peak once the playing resumes (a converter phase
            // off by a fraction of a frame shows as tens of times more).
            ASSERT_EQ (reopened.size(), live.size());
            const auto resumes = (size_t) (restEnd - restoreBlock) * blockSize;
            float largestInRest = 0.0f, largest = 0.0f;
            for (size_t frame = 0; frame < live.size(); ++frame)
            {
                auto& largestHere = frame < resumes ? largestInRest : largest;
                largestHere = std::max (largestHere, std::abs (reopened[frame] - live[frame]));
            }
            EXPECT_LE (largestInRest, 1.0e-6f * peak);
            EXPECT_LE (largest, (rate == 48000.0 ? 1.0e-6f : 5.0e-4f) * peak);
        }
    }
}

} // namespace
