#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "processor/ToneBandGains.h"
#include "processor/ParameterIds.h"
#include "tests/support/ProcessorInternals.h"
#include "tests/support/HostChunks.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using Channels = std::vector<std::vector<float>>;

constexpr int channelCount = 2;
// A whole number of the largest block, so that every block size ends on the same sample.
constexpr int largestBlock = 4096;
constexpr int toneLength = 12 * largestBlock;
// The output gain ramps from unity to its setting over the first 0.2 s; in
// stereo the two channels share one ramp block by block, so until then the
// output depends on the block size.
constexpr double settledAfterSeconds = 0.3;

// A guitar-like test signal: an A2 string plucked at the start and again half
// a second later, its harmonics decaying, the upper ones faster.
Channels pluckedTone (double sampleRate)
{
    std::vector<float> tone ((size_t) toneLength);
    const auto secondPluck = (int) (sampleRate * 0.5);
    for (int frame = 0; frame < toneLength; ++frame)
    {
        const auto time = (double) (frame < secondPluck ? frame : frame - secondPluck) / sampleRate;
        double sample = 0.0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            sample += std::exp (-time * (3.0 + 2.0 * harmonic)) / harmonic
                      * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * harmonic * time);
        tone[(size_t) frame] = (float) (0.3 * sample);
    }
    return Channels ((size_t) channelCount, tone);
}

// The built bundle, hosted the way a VST3 host loads it. Every instance builds
// a whole processor, so the suite looks the bundle up once and keeps the number
// of instances small.
class Vst3ProcessingTest : public HostedBundleTest
{
protected:
    static juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* candidate : instance.getParameters())
            if (candidate->getName (100) == name)
                return *candidate;
        throw std::runtime_error (("no parameter " + name).toStdString());
    }

    // The tone through a new instance with the gate on and some reverb, in
    // blocks of blockSize frames.
    static Channels process (const Channels& input, double sampleRate, int blockSize)
    {
        auto instance = createInstance (sampleRate, blockSize);
        if (instance == nullptr)
            return {};

        parameter (*instance, "Noise Gate").setValueNotifyingHost (0.4f); // -60 dB
        parameter (*instance, "Reverb").setValueNotifyingHost (0.3f);
        instance->prepareToPlay (sampleRate, blockSize);

        Channels output ((size_t) channelCount, std::vector<float> ((size_t) toneLength));
        juce::AudioBuffer<float> block (channelCount, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < toneLength; start += blockSize)
        {
            for (int channel = 0; channel < channelCount; ++channel)
                block.copyFrom (channel, 0, input[(size_t) channel].data() + start, blockSize);
            instance->processBlock (block, midi);
            for (int channel = 0; channel < channelCount; ++channel)
                std::copy_n (block.getReadPointer (channel), blockSize, output[(size_t) channel].data() + start);
        }

        instance->releaseResources();
        return output;
    }
};

TEST_F (Vst3ProcessingTest, pluckedToneComesOutAudibleAndTheSameInEveryBlockSize)
{
    for (const auto sampleRate : { 48000.0, 44100.0 })
    {
        const auto input = pluckedTone (sampleRate);
        const auto settledFrame = (size_t) (sampleRate * settledAfterSeconds);
        Channels reference;

        for (const auto blockSize : { 512, 32, largestBlock })
        {
            SCOPED_TRACE (juce::String (sampleRate) + " Hz, blocks of " + juce::String (blockSize));
            const auto output = process (input, sampleRate, blockSize);
            ASSERT_EQ (output.size(), (size_t) channelCount);

            for (const auto& channel : output)
            {
                EXPECT_TRUE (std::all_of (channel.begin(), channel.end(), [] (float sample) { return std::isfinite (sample); }));

                double settledSquares = 0.0;
                for (auto frame = settledFrame; frame < channel.size(); ++frame)
                    settledSquares += (double) channel[frame] * channel[frame];
                EXPECT_GT (std::sqrt (settledSquares / (double) (channel.size() - settledFrame)), 0.01);
            }

            if (reference.empty())
            {
                reference = output;
                continue;
            }

            for (size_t channel = 0; channel < output.size(); ++channel)
            {
                // The model's sums follow the block layout, and its gain stages
                // magnify their rounding to about 1e-4 of the peak; a sample lost or
                // repeated at a block edge shows as hundreds of times more.
                const auto& expected = reference[channel];
                float peak = 0.0f;
                for (const auto sample : expected)
                    peak = std::max (peak, std::abs (sample));
                float largestDifference = 0.0f;
                size_t worstFrame = settledFrame;
                for (auto frame = settledFrame; frame < output[channel].size(); ++frame)
                {
                    const auto difference = std::abs (output[channel][frame] - expected[frame]);
                    if (difference > largestDifference)
                    {
                        largestDifference = difference;
                        worstFrame = frame;
                    }
                }
                EXPECT_LT (largestDifference, 5.0e-4f * peak) << "channel " << channel << ", frame " << worstFrame;
            }
        }
    }
}

TEST_F (Vst3ProcessingTest, stateOfOneInstanceGivesAnotherItsParameters)
{
    // Normalised values away from the defaults, each on one of the parameter's steps.
    const struct
    {
        const char* name;
        float value;
    } changes[] = {
        { "Input Gain", 0.25f }, // -10 dB
        { "Output Gain", 0.75f }, // +10 dB
        { "Thickness", 0.25f }, // -3 dB
        { "Reverb", 0.3f },
        { "Amp Gain", 0.5f }, // 5.5
        { "Is Amp 1", 0.0f },
        { "IR Selection", 1.0f / 3.0f }, // 5
        { "Noise Gate", 0.75f }, // -25 dB
        { "Gate State", 1.0f },
    };

    juce::MemoryBlock state;
    std::vector<float> savedValues;
    {
        auto source = createInstance (48000.0, 512);
        ASSERT_NE (source, nullptr);
        for (const auto& change : changes)
            parameter (*source, change.name).setValueNotifyingHost (change.value);
        source->getStateInformation (state);
        for (auto* saved : source->getParameters())
            savedValues.push_back (saved->getValue());
    }
    ASSERT_GT (state.getSize(), 0u);

    auto destination = createInstance (48000.0, 512);
    ASSERT_NE (destination, nullptr);
    for (const auto& change : changes)
        ASSERT_NE (parameter (*destination, change.name).getValue(), change.value) << change.name << " is already set";

    destination->setStateInformation (state.getData(), (int) state.getSize());

    const auto& restored = destination->getParameters();
    ASSERT_EQ ((size_t) restored.size(), savedValues.size());
    for (int index = 0; index < restored.size(); ++index)
    {
        // Restoring selects the restored model, which asks for its cross-fade.
        if (restored[index]->getName (100) == "Amp Smooth")
            continue;
        EXPECT_NEAR (restored[index]->getValue(), savedValues[(size_t) index], 1.0e-6f) << restored[index]->getName (100);
    }
    for (const auto& change : changes)
        EXPECT_NEAR (parameter (*destination, change.name).getValue(), change.value, 1.0e-6f) << change.name;
}

//==============================================================================
// The sound follows the state in the hosted bundle with no editor open: a
// restore and host changes give what the editor's calls give a processor.

constexpr int syncBlock = 512;
// Two plucks, the second after the first cross-fade and the output ramp are
// long over; one model started a block later than another plays the same by then.
constexpr double comparedFromSeconds = 0.5;

void prepare (juce::AudioProcessor& processor, double sampleRate, int blockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

// Continues processing on an already prepared processor.
Channels renderPrepared (juce::AudioProcessor& processor, const Channels& input, int blockSize)
{
    Channels output ((size_t) channelCount, std::vector<float> ((size_t) toneLength));
    juce::AudioBuffer<float> block (channelCount, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < toneLength; start += blockSize)
    {
        for (int channel = 0; channel < channelCount; ++channel)
            block.copyFrom (channel, 0, input[(size_t) channel].data() + start, blockSize);
        processor.processBlock (block, midi);
        for (int channel = 0; channel < channelCount; ++channel)
            std::copy_n (block.getReadPointer (channel), blockSize, output[(size_t) channel].data() + start);
    }
    return output;
}

void processSilence (juce::AudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> block (channelCount, syncBlock);
    juce::MidiBuffer midi;
    for (int index = 0; index < blocks; ++index)
    {
        block.clear();
        processor.processBlock (block, midi);
    }
}

// A few blocks carry a host's change into the plug-in; its own message thread
// then follows it.
void letThePlugInFollow (juce::AudioProcessor& instance)
{
    processSilence (instance, 2);
    juce::Thread::sleep (500);
}

float largestDifference (const Channels& a, const Channels& b, double sampleRate)
{
    float largest = 0.0f;
    for (size_t channel = 0; channel < a.size(); ++channel)
        for (auto frame = (size_t) (sampleRate * comparedFromSeconds); frame < a[channel].size(); ++frame)
            largest = std::max (largest, std::abs (a[channel][frame] - b[channel][frame]));
    return largest;
}

float peakOf (const Channels& channels)
{
    float peak = 0.0f;
    for (const auto& channel : channels)
        for (const auto sample : channel)
            peak = std::max (peak, std::abs (sample));
    return peak;
}

// A processor of the plug-in's own code in this test, driven as its editor
// drives it.
std::unique_ptr<EqAudioProcessor> editorDriven (const std::function<void (EqAudioProcessor&)>& choose)
{
    auto processor = std::make_unique<EqAudioProcessor>();
    prepare (*processor, 48000.0, syncBlock);
    if (choose)
        choose (*processor);
    processSilence (*processor, 2);
    return processor;
}

void editorSets (EqAudioProcessor& processor, const juce::String& id, float value)
{
    processor.parameterState.getParameterAsValue (id).setValue (value);
}

// What the impulse-response list handler does after factory item id was
// chosen: "ir selection", then the hand-over.
void editorHandsOverFactoryResponse (EqAudioProcessor& processor, int id)
{
    processor.parameterState.getParameterAsValue (ID::irSelection).setValue (id - 1);
    processor.handOverImpulseResponse (processor.factoryImpulseResponses[(size_t) id - 1]);
}

// A host state chunk for the hosted bundle: amp 2 at gain 8.5, cabinet 7 and
// some thickness, as a session would have saved it.
juce::MemoryBlock savedSessionChunk()
{
    EqAudioProcessor source;
    editorSets (source, ID::isAmp1, 0.0f);
    editorSets (source, ID::ampGain, 8.5f);
    editorSets (source, ID::thickness, 2.0f);
    editorSets (source, ID::irSelection, 6.0f);
    source.parameterState.state.setProperty (StateKey::lastIr, 7, nullptr);
    juce::MemoryBlock componentState;
    source.getStateInformation (componentState);
    return vexmire::test::juceHostChunk (componentState);
}

TEST_F (Vst3ProcessingTest, restoreAndHostChangesSoundAsTheEditorsChoiceWithNoEditorOpen)
{
    constexpr double sampleRate = 48000.0;
    const auto input = pluckedTone (sampleRate);
    const auto chunk = savedSessionChunk();

    const auto hostChange = [] (const char* name, float normalised) {
        return [=] (juce::AudioPluginInstance& instance) {
            parameter (instance, name).setValueNotifyingHost (normalised);
            letThePlugInFollow (instance);
        };
    };

    const struct
    {
        const char* path;
        std::function<void (juce::AudioPluginInstance&)> host;
        std::function<void (EqAudioProcessor&)> editor;
    } cases[] = {
        { "restore of amp 2 at gain 8.5 with cabinet 7",
          [&] (juce::AudioPluginInstance& instance) { instance.setStateInformation (chunk.getData(), (int) chunk.getSize()); },
          [] (EqAudioProcessor& processor) {
              editorSets (processor, ID::isAmp1, 0.0f);
              editorSets (processor, ID::ampGain, 8.5f);
              editorSets (processor, ID::thickness, 2.0f);
              processor.selectAmpModel();
              ToneBandGains::set (processor.toneBandGains, ToneBandGains::Control::thickness, 2.0f);
              ToneBandGains::set (processor.toneBandGains, ToneBandGains::Control::presence, 0.0f);
              editorHandsOverFactoryResponse (processor, 7);
          } },
        { "host change of amp gain",
          hostChange ("Amp Gain", 5.0f / 9.0f), // 6.0
          [] (EqAudioProcessor& processor) {
              editorSets (processor, ID::ampGain, 6.0f);
              processor.selectAmpModel();
          } },
        { "host change of ir selection",
          hostChange ("IR Selection", 4.0f / 15.0f), // factory item 5
          [] (EqAudioProcessor& processor) { editorHandsOverFactoryResponse (processor, 5); } },
        { "host change of presence",
          hostChange ("Presence", 10.0f / 12.0f), // +4 dB
          [] (EqAudioProcessor& processor) {
              editorSets (processor, ID::presence, 4.0f);
              const auto presence = processor.parameterState.getRawParameterValue (ID::presence)->load();
              ToneBandGains::set (processor.toneBandGains, ToneBandGains::Control::presence, presence);
          } },
    };

    Channels defaultSound;
    {
        auto untouched = editorDriven ({});
        defaultSound = renderPrepared (*untouched, input, syncBlock);
    }

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.path);
        auto instance = createInstance (sampleRate, syncBlock);
        ASSERT_NE (instance, nullptr);
        prepare (*instance, sampleRate, syncBlock);
        entry.host (*instance);
        processSilence (*instance, 2);
        const auto hosted = renderPrepared (*instance, input, syncBlock);
        instance->releaseResources();
        instance.reset();

        const auto expected = renderPrepared (*editorDriven (entry.editor), input, syncBlock);
        const auto peak = peakOf (expected);
        EXPECT_GT (largestDifference (defaultSound, expected, sampleRate), 0.05f * peak) << "the choice changes nothing";
        // As in the block-size comparison: the model's rounding follows the block
        // layout and the history it started from.
        EXPECT_LT (largestDifference (hosted, expected, sampleRate), 5.0e-4f * peak);
    }
}

TEST_F (Vst3ProcessingTest, restoredSessionBouncesOfflineAsTheOriginalPlayed)
{
    constexpr double sampleRate = 48000.0;
    const auto input = pluckedTone (sampleRate);
    const auto chunk = savedSessionChunk();

    // The original: the session restored, then cabinet 3 and gain 6.0 chosen by the host.
    juce::MemoryBlock saved;
    Channels original;
    {
        auto instance = createInstance (sampleRate, syncBlock);
        ASSERT_NE (instance, nullptr);
        prepare (*instance, sampleRate, syncBlock);
        instance->setStateInformation (chunk.getData(), (int) chunk.getSize());
        letThePlugInFollow (*instance);
        parameter (*instance, "IR Selection").setValueNotifyingHost (2.0f / 15.0f);
        parameter (*instance, "Amp Gain").setValueNotifyingHost (5.0f / 9.0f);
        letThePlugInFollow (*instance);
        processSilence (*instance, 2);
        original = renderPrepared (*instance, input, syncBlock);
        instance->getStateInformation (saved);
        instance->releaseResources();
    }

    auto bounce = createInstance (sampleRate, largestBlock);
    ASSERT_NE (bounce, nullptr);
    bounce->setNonRealtime (true);
    prepare (*bounce, sampleRate, largestBlock);
    bounce->setStateInformation (saved.getData(), (int) saved.getSize());
    const auto bounced = renderPrepared (*bounce, input, largestBlock);
    bounce->releaseResources();

    const auto peak = peakOf (original);
    ASSERT_GT (peak, 0.01f);
    EXPECT_LT (largestDifference (bounced, original, sampleRate), 5.0e-4f * peak);
}

} // namespace
