// A host that sends the bundle more frames than it announced in
// setupProcessing(), called through the VST3 interface itself: JUCE's own
// hosting would keep to the announced size.
#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1

#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#include <juce_events/juce_events.h>

#include "tests/support/HeapCounter.h"
#include "tests/support/Vst3Process.h"
#include "tests/windows/PluckedTone.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using Channels = std::vector<std::vector<float>>;

constexpr double sampleRate = 48000.0;
constexpr int channelCount = 2;
// 16384 frames is 32 blocks of the 512-frame preparation and 256 blocks of the 64-frame one.
constexpr int longestBlock = 16384;
// Two of the longest blocks: the second meets the state the first left.
constexpr int toneLength = 2 * longestBlock;

// One hosted instance of the bundle, prepared by JUCE's host for
// preparedFrames, whose IAudioProcessor this test then calls itself.
class DirectlyHosted
{
public:
    // Failures are reported with ADD_FAILURE, which is not fatal, so a half-built object leaves
    // processor null and isReady() false.
    DirectlyHosted (juce::VST3PluginFormat& format, const juce::PluginDescription& description, int preparedFrames)
    {
        juce::String error;
        instance = format.createInstanceFromDescription (description, sampleRate, preparedFrames, error);
        if (instance == nullptr)
        {
            ADD_FAILURE() << error;
            return;
        }

        // The gate and the reverb: stages that keep state from one slice to the next.
        for (auto* parameter : instance->getParameters())
        {
            // Parameters are found by their host-visible names, not by index.
            if (parameter->getName (100) == "Noise Gate")
                parameter->setValueNotifyingHost (0.4f); // -60 dB
            if (parameter->getName (100) == "Reverb")
                parameter->setValueNotifyingHost (0.3f);
        }

        // setupProcessing() with preparedFrames as the most a block holds, then setActive().
        instance->prepareToPlay (sampleRate, preparedFrames);

        // getExtensions calls visitVST3Client only for a VST3 client; for anything else component
        // stays null and construction reports the failure.
        struct ComponentOf : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance->getExtensions (visitor);
        auto* component = visitor.component;
        // A successful queryInterface adds a reference to the returned interface, which the
        // destructor releases.
        if (component == nullptr
            || component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) != Steinberg::kResultOk)
            ADD_FAILURE() << "the component has no IAudioProcessor";
    }

    ~DirectlyHosted()
    {
        // The IAudioProcessor reference is dropped before the instance is released and destroyed.
        if (processor != nullptr)
            processor->release();
        if (instance != nullptr)
            instance->releaseResources();
    }

    bool isReady() const { return processor != nullptr; }

    // One process() call of frames frames from separate host input and output buffers.
    Steinberg::tresult process (float* const* input, float* const* output, int frames)
    {
        return vexmire::test::processStereo (*processor, input, output, frames);
    }

    // The input through the plug-in in blocks of blockFrames, from separate
    // host input and output buffers or in place; heapOperations counts this
    // thread's allocations and frees inside the calls.
    Channels render (const Channels& input, int blockFrames, bool inPlace, std::size_t& heapOperations)
    {
        // Room behind each host buffer, which nothing may write.
        constexpr int guardFrames = 64;
        // A sentinel written into the guard frames and compared exactly after each call, so any
        // write past blockFrames shows.
        constexpr float guardValue = 12345.0f;
        std::vector<std::vector<float>> in (channelCount), out (channelCount);
        for (int channel = 0; channel < channelCount; ++channel)
        {
            in[(size_t) channel].assign ((size_t) (blockFrames + guardFrames), guardValue);
            out[(size_t) channel].assign ((size_t) (blockFrames + guardFrames), guardValue);
        }
        float* inputPointers[channelCount] = { in[0].data(), in[1].data() };
        // In place, the output pointers are the input buffers, so the plug-in reads and writes the
        // same memory; written names whichever buffers hold the result.
        auto& written = inPlace ? in : out;
        float* outputPointers[channelCount] = { written[0].data(), written[1].data() };

        Channels output ((size_t) channelCount, std::vector<float> ((size_t) input[0].size()));
        heapOperations = 0;
        // The tone is 32768 frames, a whole number of every block size used (for example, 2 calls
        // of 16384), so the copy from input never runs past its end.
        for (size_t start = 0; start < input[0].size(); start += (size_t) blockFrames)
        {
            // Only the first blockFrames frames are refreshed; the guard frames keep their
            // sentinel for the whole run.
            for (int channel = 0; channel < channelCount; ++channel)
                std::copy_n (input[(size_t) channel].data() + start, blockFrames, in[(size_t) channel].data());

            {
                // The counter lives only around the process call, so the test's own copies and
                // checks are not counted.
                vexmire::test::HeapCounter heap;
                EXPECT_EQ (process (inputPointers, outputPointers, blockFrames), Steinberg::kResultTrue);
                heapOperations += heap.operations();
            }

            for (int channel = 0; channel < channelCount; ++channel)
            {
                const auto& samples = written[(size_t) channel];
                std::copy_n (samples.data(), blockFrames, output[(size_t) channel].data() + start);
                // In place, this checks the input buffers' guard frames, since those are the ones
                // written.
                EXPECT_TRUE (std::all_of (samples.begin() + blockFrames, samples.end(), [] (float sample) { return sample == guardValue; }))
                    << "written past the output, channel " << channel;
            }
        }
        return output;
    }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};

// HostedBundleTest supplies format and descriptions; this fixture adds nothing.
class Vst3LongBlockTest : public HostedBundleTest
{
protected:
};

TEST_F (Vst3LongBlockTest, blockLongerThanPreparedSoundsAsPreparedSizeBlocks)
{
    const auto input = vexmire::test::pluckedTone (sampleRate, toneLength, channelCount);

    const struct
    {
        int preparedFrames;
        // Each long block holds a whole number of prepared blocks: 2, 8 and 32 times 512, and 256
        // times 64.
        std::vector<int> longBlocks;
    } cases[] = {
        { 512, { 1024, 4096, longestBlock } },
        { 64, { longestBlock } },
    };

    for (const auto& entry : cases)
    {
        Channels expected;
        {
            // The reference uses blocks of exactly the prepared size and is scoped so its instance
            // is gone before the long-block runs start.
            DirectlyHosted reference (*format, *descriptions[0], entry.preparedFrames);
            ASSERT_TRUE (reference.isReady());
            std::size_t heapOperations = 0;
            expected = reference.render (input, entry.preparedFrames, false, heapOperations);
            EXPECT_EQ (heapOperations, 0u) << "blocks of the prepared " << entry.preparedFrames;
        }

        float peak = 0.0f;
        for (const auto& channel : expected)
            for (const auto sample : channel)
                peak = std::max (peak, std::abs (sample));
        // A near-silent reference would let any output match, so it must carry signal.
        ASSERT_GT (peak, 0.05f) << "prepared for " << entry.preparedFrames;

        for (const auto blockFrames : entry.longBlocks)
            for (const auto inPlace : { false, true })
            {
                SCOPED_TRACE ("prepared for " + std::to_string (entry.preparedFrames) + ", blocks of " + std::to_string (blockFrames)
                              + (inPlace ? ", in place" : ""));
                // Each run uses a fresh instance with the same gate and reverb settings, so it
                // starts from the same state as the reference.
                DirectlyHosted hosted (*format, *descriptions[0], entry.preparedFrames);
                ASSERT_TRUE (hosted.isReady());
                std::size_t heapOperations = 0;
                const auto output = hosted.render (input, blockFrames, inPlace, heapOperations);
                EXPECT_EQ (heapOperations, 0u);

                float largestDifference = 0.0f;
                size_t worstFrame = 0;
                for (size_t channel = 0; channel < output.size(); ++channel)
                    for (size_t frame = 0; frame < output[channel].size(); ++frame)
                    {
                        const auto difference = std::abs (output[channel][frame] - expected[channel][frame]);
                        // Written as a negated comparison so a NaN difference is also recorded;
                        // the EXPECT_LT below then fails, because NaN compares false.
                        if (! (difference <= largestDifference))
                        {
                            largestDifference = difference;
                            worstFrame = frame;
                        }
                    }
                EXPECT_LT (largestDifference, 1.0e-4f) << "frame " << worstFrame;
            }
    }
}

} // namespace
