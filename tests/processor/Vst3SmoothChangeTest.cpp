#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/EqAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "processor/ToneBandGains.h"
#include "tests/support/HostChunks.h"
#include "tests/support/ProcessorInternals.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Every change of the sound, heard while a steady tone plays: the output must
// be a smooth cross-fade between the sound before and the sound after (what
// no cross-fade explains, the residual, stays 45 dB below the steady output),
// the same whatever the host's block size. The changes that the audio thread
// reads from the parameters go through the hosted bundle; the ones that the
// editor carries to the audio path are made the way the editor makes them, on
// a processor of the plug-in's code, at the same sample.
namespace
{

using Channels = std::vector<std::vector<float>>;

constexpr double sampleRate = 48000.0;
constexpr int channelCount = 2;
constexpr int largestBlock = 4096;
// A whole number of the largest block, so that the change lands on the same
// sample at every block size.
constexpr int changeFrame = 12 * largestBlock; // about 1 s: every fade of the start is over
constexpr int reverbChangeFrame = 48 * largestBlock; // about 4 s: the reverb's tail has built up
constexpr int comparedFrames = 9 * largestBlock; // 0.77 s: the 0.5 s fades and every ramp
constexpr int millisecond = 48;

Channels steadyTone (int frames)
{
    // 200 Hz at -12 dBFS.
    std::vector<float> tone ((size_t) frames);
    for (int frame = 0; frame < frames; ++frame)
        tone[(size_t) frame] = (float) (0.25118864 * std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * frame / sampleRate));
    return Channels ((size_t) channelCount, tone);
}

// An E major chord strummed down at the start, ringing out, then silence.
Channels strummedChord (int frames)
{
    const double strings[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
    std::vector<float> chord ((size_t) frames, 0.0f);
    for (int string = 0; string < 6; ++string)
    {
        const auto onset = string * 480; // 10 ms apart
        for (int frame = onset; frame < frames; ++frame)
        {
            const auto time = (frame - onset) / sampleRate;
            double sample = 0.0;
            for (int harmonic = 1; harmonic <= 6; ++harmonic)
                sample += std::exp (-time * (2.5 + 1.5 * harmonic)) / harmonic
                          * std::sin (2.0 * juce::MathConstants<double>::pi * strings[string] * harmonic * time);
            chord[(size_t) frame] += (float) (0.08 * sample);
        }
    }
    return Channels ((size_t) channelCount, chord);
}

// Whatever plays the audio: a hosted instance or a processor of our own.
using Change = std::function<void (juce::AudioProcessor&)>;

// Renders input in blocks of blockSize, making each change between the blocks
// at its frame (a whole number of blocks).
Channels render (juce::AudioProcessor& processor, const Channels& input, int blockSize, const std::vector<std::pair<int, Change>>& changes)
{
    const auto frames = (int) input[0].size() / blockSize * blockSize;
    Channels output ((size_t) channelCount, std::vector<float> ((size_t) frames));
    juce::AudioBuffer<float> block (channelCount, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < frames; start += blockSize)
    {
        for (const auto& change : changes)
            if (change.first == start)
                change.second (processor);
        for (int channel = 0; channel < channelCount; ++channel)
            block.copyFrom (channel, 0, input[(size_t) channel].data() + start, blockSize);
        processor.processBlock (block, midi);
        for (int channel = 0; channel < channelCount; ++channel)
            std::copy_n (block.getReadPointer (channel), blockSize, output[(size_t) channel].data() + start);
    }
    return output;
}

juce::AudioProcessorParameter& parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* candidate : processor.getParameters())
        if (candidate->getName (100) == name)
            return *candidate;
    throw std::runtime_error (("no parameter " + name).toStdString());
}

Change hostSets (const char* name, float normalised)
{
    return [=] (juce::AudioProcessor& processor) { parameterNamed (processor, name).setValueNotifyingHost (normalised); };
}

Change hostBypass (bool bypassed)
{
    return [=] (juce::AudioProcessor& processor) {
        auto* bypass = processor.getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);
    };
}

void editorSets (EqAudioProcessor& processor, const juce::String& id, float value)
{
    processor.parameterState.getParameterAsValue (id).setValue (value);
}

// Factory cabinet id by "ir selection"; 0 is "Off", which only a hand-over names.
void editorHandsOverCabinet (EqAudioProcessor& processor, int id)
{
    if (id > 0)
        editorSets (processor, ID::irSelection, (float) (id - 1));
    else
        processor.handOverImpulseResponse (nullptr);
}

// As the editor does it: the parameter, then its choice for the audio path.
Change editor (std::function<void (EqAudioProcessor&)> choose)
{
    return [choose] (juce::AudioProcessor& processor) { choose (dynamic_cast<EqAudioProcessor&> (processor)); };
}

Change editorAmp (bool amp1, float gain)
{
    return editor ([=] (EqAudioProcessor& processor) {
        editorSets (processor, ID::isAmp1, amp1 ? 1.0f : 0.0f);
        editorSets (processor, ID::ampGain, gain);
        processor.selectAmpModel();
    });
}

Change editorTone (ToneBandGains::Control control, float value)
{
    return editor ([=] (EqAudioProcessor& processor) {
        editorSets (processor, control == ToneBandGains::Control::thickness ? ID::thickness : ID::presence, value);
        ToneBandGains::set (processor.toneBandGains, control, value);
    });
}

// A state chunk of amp ampNumber at gain with factory cabinet cabinet and
// thickness, as a host saves it.
juce::MemoryBlock sessionChunk (bool amp1, float gain, int cabinet, float thickness)
{
    EqAudioProcessor source;
    editorSets (source, ID::isAmp1, amp1 ? 1.0f : 0.0f);
    editorSets (source, ID::ampGain, gain);
    editorSets (source, ID::thickness, thickness);
    editorSets (source, ID::irSelection, (float) (cabinet - 1));
    source.parameterState.state.setProperty (StateKey::lastIr, cabinet, nullptr);
    juce::MemoryBlock componentState;
    source.getStateInformation (componentState);
    return vexmire::test::juceHostChunk (componentState);
}

Change hostRestores (const juce::MemoryBlock& chunk)
{
    return [chunk] (juce::AudioProcessor& processor) { processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); };
}

// The residual of output against the two steady sounds, in dB against the
// steady output: per millisecond, the best mix (a0 + a1 t) × before +
// (b0 + b1 t) × after is taken away (over one millisecond, any smooth
// cross-fade is such a mix to within its curvature), and the worst
// millisecond's remaining power is reported.
double residualDb (const Channels& output, const Channels& before, const Channels& after, int from, int frames, double againstPower = 0.0)
{
    double steadyPower = againstPower;
    for (const auto* steady : { &before, &after })
    {
        if (againstPower > 0.0)
            break;
        double sum = 0.0;
        for (int frame = from; frame < from + frames; ++frame)
            sum += (double) (*steady)[0][(size_t) frame] * (*steady)[0][(size_t) frame];
        steadyPower = std::max (steadyPower, sum / frames);
    }

    double worst = 0.0;
    for (int start = from; start + millisecond <= from + frames; start += millisecond / 2)
    {
        for (size_t channel = 0; channel < output.size(); ++channel)
        {
            // Least squares over the four basis signals, by Gaussian elimination
            // with a little ridge, so that sounds that are nearly alike fall back
            // to fewer of them.
            double normal[4][5] = {};
            double yy = 0.0;
            for (int frame = start; frame < start + millisecond; ++frame)
            {
                const double t = (double) (frame - start) / millisecond - 0.5;
                const double b = before[channel][(size_t) frame], a = after[channel][(size_t) frame];
                const double basis[4] = { b, b * t, a, a * t };
                const double y = output[channel][(size_t) frame];
                for (int row = 0; row < 4; ++row)
                {
                    for (int column = 0; column < 4; ++column)
                        normal[row][column] += basis[row] * basis[column];
                    normal[row][4] += basis[row] * y;
                }
                yy += y * y;
            }
            double scale = 0.0;
            for (int row = 0; row < 4; ++row)
                scale = std::max (scale, normal[row][row]);
            double original[4][5];
            std::copy (&normal[0][0], &normal[0][0] + 20, &original[0][0]);
            for (int row = 0; row < 4; ++row)
                normal[row][row] += 1.0e-12 * scale + 1.0e-300;
            for (int pivot = 0; pivot < 4; ++pivot)
                for (int row = pivot + 1; row < 4; ++row)
                {
                    const double factor = normal[row][pivot] / normal[pivot][pivot];
                    for (int column = pivot; column < 5; ++column)
                        normal[row][column] -= factor * normal[pivot][column];
                }
            double weights[4];
            for (int row = 3; row >= 0; --row)
            {
                double sum = normal[row][4];
                for (int column = row + 1; column < 4; ++column)
                    sum -= normal[row][column] * weights[column];
                weights[row] = sum / normal[row][row];
            }
            // |y - B w|^2 = yy - 2 w.By + w.BBw
            double remaining = yy;
            for (int row = 0; row < 4; ++row)
            {
                remaining -= 2.0 * weights[row] * original[row][4];
                for (int column = 0; column < 4; ++column)
                    remaining += weights[row] * original[row][column] * weights[column];
            }
            remaining = std::max (0.0, remaining) / millisecond;
            worst = std::max (worst, remaining);
        }
    }
    return 10.0 * std::log10 (std::max (worst, 1.0e-30) / steadyPower);
}

float peakOf (const Channels& channels, int from, int frames)
{
    float peak = 0.0f;
    for (const auto& channel : channels)
        for (int frame = from; frame < from + frames; ++frame)
            peak = std::max (peak, std::abs (channel[(size_t) frame]));
    return peak;
}

float largestDifference (const Channels& a, const Channels& b, int from, int frames)
{
    float largest = 0.0f;
    for (size_t channel = 0; channel < a.size(); ++channel)
        for (int frame = from; frame < from + frames; ++frame)
            largest = std::max (largest, std::abs (a[channel][(size_t) frame] - b[channel][(size_t) frame]));
    return largest;
}

class Vst3SmoothChangeTest : public HostedBundleTest
{
protected:
    // What plays: amp 1 at gain 5.5 through cabinet 1, then setUp.
    using Player = std::function<std::unique_ptr<juce::AudioProcessor> (int blockSize)>;

    static Player hosted (Change setUp = {})
    {
        return [setUp] (int blockSize) -> std::unique_ptr<juce::AudioProcessor> {
            auto instance = createInstance (sampleRate, blockSize);
            if (instance == nullptr)
                return nullptr;
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
            static const auto baseChunk = sessionChunk (true, 5.5f, 1, 0.0f);
            hostRestores (baseChunk) (*instance);
            if (setUp)
                setUp (*instance);
            return instance;
        };
    }

    static Player ownProcessor (Change setUp = {})
    {
        return [setUp] (int blockSize) -> std::unique_ptr<juce::AudioProcessor> {
            auto processor = std::make_unique<EqAudioProcessor>();
            processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor->prepareToPlay (sampleRate, blockSize);
            editorAmp (true, 5.5f) (*processor);
            editorHandsOverCabinet (*processor, 1);
            if (setUp)
                setUp (*processor);
            return processor;
        };
    }
};

TEST_F (Vst3SmoothChangeTest, everyChangeWhilePlayingIsACrossfadeTheSameInEveryBlockSize)
{
    const auto gateOff = hostSets ("Noise Gate", 0.0f);
    const auto gateOn = hostSets ("Noise Gate", 0.4f); // -60 dB
    const auto otherSession = sessionChunk (false, 8.5f, 7, 2.0f);

    const struct
    {
        const char* what;
        Player player;
        Change before; // at the start
        Change change; // at the change frame; also what the steady "after" sound starts with
        int at = changeFrame;
        // Not -45 dB for every row yet. Some sounds in between are no mix of
        // the two steady ones: the amp model's output while its input gain
        // ramps, a reverb tail building up from silence, and the amp model's
        // cross-fade, whose low-pass takes the old model's highs away at once
        // (it no longer starts from zero, but it still filters from the first
        // sample on); a preset or a restore brings that cross-fade with it. The
        // bound such a row meets today, so that it cannot get worse unseen.
        double residualBoundDb = -45.0;
    } cases[] = {
        { "input gain 0 -> +6 dB", hosted(), {}, hostSets ("Input Gain", 0.65f), changeFrame, -37.0 },
        { "input gain 0 -> -12 dB", hosted(), {}, hostSets ("Input Gain", 0.2f) },
        { "output gain 0 -> -6 dB", hosted(), {}, hostSets ("Output Gain", 0.35f) },
        { "reverb 0 -> 0.5", hosted(), {}, hostSets ("Reverb", 0.5f), reverbChangeFrame, -39.0 },
        { "reverb 0.5 -> 0", hosted(), hostSets ("Reverb", 0.5f), hostSets ("Reverb", 0.0f), reverbChangeFrame },
        { "gate off -> -60 dB", hosted(), gateOff, gateOn },
        { "host state change", hosted(), {}, hostRestores (otherSession), changeFrame, -34.0 },
        { "bypass on", hosted(), {}, hostBypass (true) },
        { "bypass off", hosted(), hostBypass (true), hostBypass (false) },
        { "amp gain 5.5 -> 6.0", ownProcessor(), {}, editorAmp (true, 6.0f), changeFrame, -21.0 },
        { "amp gain 5.5 -> 10", ownProcessor(), {}, editorAmp (true, 10.0f), changeFrame, -23.0 },
        { "amp 1 -> 2", ownProcessor(), {}, editorAmp (false, 5.5f), changeFrame, -41.0 },
        { "amp 2 -> 1", ownProcessor(), editorAmp (false, 5.5f), editorAmp (true, 5.5f), changeFrame, -33.0 },
        { "cabinet 1 -> 2", ownProcessor(), {}, editor ([] (EqAudioProcessor& p) { editorHandsOverCabinet (p, 2); }) },
        { "cabinet on -> off", ownProcessor(), {}, editor ([] (EqAudioProcessor& p) { editorHandsOverCabinet (p, 0); }) },
        { "thickness 0 -> +6", ownProcessor(), {}, editorTone (ToneBandGains::Control::thickness, 6.0f) },
        { "presence 0 -> +6", ownProcessor(), {}, editorTone (ToneBandGains::Control::presence, 6.0f) },
        { "preset recall", ownProcessor(), {}, editor ([] (EqAudioProcessor& p) {
              p.fadeInRequested = true;
              editorAmp (false, 8.0f) (p);
              editorTone (ToneBandGains::Control::thickness, 2.0f) (p);
              editorHandsOverCabinet (p, 3);
          }),
          changeFrame,
          -34.0 },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.what);
        const auto input = steadyTone (entry.at + comparedFrames);
        Channels reference;
        for (const auto blockSize : { 512, 64, largestBlock })
        {
            SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
            std::vector<std::pair<int, Change>> beforeOnly, changed, afterOnly;
            if (entry.before)
            {
                beforeOnly.push_back ({ 0, entry.before });
                changed.push_back ({ 0, entry.before });
            }
            changed.push_back ({ entry.at, entry.change });
            afterOnly.push_back ({ 0, entry.change });

            const auto renderWith = [&] (const std::vector<std::pair<int, Change>>& changes) {
                auto player = entry.player (blockSize);
                return player == nullptr ? Channels {} : render (*player, input, blockSize, changes);
            };
            const auto output = renderWith (changed);
            ASSERT_FALSE (output.empty());
            const auto before = renderWith (beforeOnly);
            const auto after = renderWith (afterOnly);

            const auto from = entry.at - 5 * millisecond;
            const auto frames = comparedFrames;
            // Under a loud tone the gate stays open: its row shows only that it
            // does not dip or overshoot.
            if (std::string (entry.what) != "gate off -> -60 dB")
            {
                EXPECT_GT (largestDifference (before, after, from, frames), 0.01f * peakOf (before, from, frames)) << "the change changes nothing";
            }
            EXPECT_LT (residualDb (output, before, after, from, frames), entry.residualBoundDb);

            if (reference.empty())
                reference = output;
            else
                EXPECT_LT (largestDifference (output, reference, from, frames), 1.0e-3f * peakOf (reference, from, frames));
        }
    }
}

// What a strum left behind comes back from nowhere: not from a cabinet that
// heard it long ago and is switched to again in silence, nor from a reverb
// that rang when it was turned off and is turned on again 5 s later.
TEST_F (Vst3SmoothChangeTest, nothingPlayedEarlierComesBackLater)
{
    constexpr int strumFrames = 36 * largestBlock; // about 3 s, silent after 1.5 s
    const auto strumThenSilence = [] (int frames) {
        auto input = strummedChord (frames);
        for (auto& channel : input)
            std::fill (channel.begin() + std::min (frames, 72000), channel.end(), 0.0f);
        return input;
    };
    const auto cabinet = [] (int id) { return editor ([id] (EqAudioProcessor& p) { editorHandsOverCabinet (p, id); }); };

    for (const auto blockSize : { 512, 64, largestBlock })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        {
            SCOPED_TRACE ("cabinet 2 while the strum rings, back to 1 in silence");
            const int backAt = strumFrames;
            const auto input = strumThenSilence (backAt + comparedFrames);
            const auto renderWith = [&] (const std::vector<std::pair<int, Change>>& changes) {
                auto processor = ownProcessor() (blockSize);
                return render (*processor, input, blockSize, changes);
            };
            const auto output = renderWith ({ { 2 * largestBlock, cabinet (2) }, { backAt, cabinet (1) } });
            const auto stayedOn2 = renderWith ({ { 2 * largestBlock, cabinet (2) } });
            const auto alwaysOn1 = renderWith ({});
            const auto peak = peakOf (output, 0, backAt);
            ASSERT_GT (peak, 0.05f);
            EXPECT_LT (residualDb (output, stayedOn2, alwaysOn1, backAt - 5 * millisecond, comparedFrames, (double) peak * peak), -70.0);
        }
        {
            SCOPED_TRACE ("reverb off while it rings, on again after 5 s of silence");
            const int offAt = 12 * largestBlock;
            const int onAt = offAt + 60 * largestBlock; // 5.1 s later
            const auto input = strumThenSilence (onAt + comparedFrames);
            const auto renderWith = [&] (const std::vector<std::pair<int, Change>>& changes) {
                auto instance = hosted() (blockSize);
                return instance == nullptr ? Channels {} : render (*instance, input, blockSize, changes);
            };
            const auto output = renderWith ({ { 0, hostSets ("Reverb", 0.5f) }, { offAt, hostSets ("Reverb", 0.0f) }, { onAt, hostSets ("Reverb", 0.5f) } });
            ASSERT_FALSE (output.empty());
            // The same session with a reverb that never rang before.
            const auto neverRang = renderWith ({ { onAt, hostSets ("Reverb", 0.5f) } });
            const auto peak = peakOf (output, 0, offAt);
            ASSERT_GT (peak, 0.05f);
            EXPECT_LT (largestDifference (output, neverRang, onAt, comparedFrames), 3.2e-4f * peak); // -70 dB
        }
    }
}

// Bypassed, the plug-in gives its input back as late as it says it is.
TEST_F (Vst3SmoothChangeTest, bypassedOutputIsTheInputDelayedByTheReportedLatency)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        constexpr int blockSize = 512;
        auto instance = createInstance (rate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->setRateAndBufferSizeDetails (rate, blockSize);
        instance->prepareToPlay (rate, blockSize);
        EXPECT_TRUE (runHostLoopUntil ([&] { return instance->getLatencySamples() != 0; }));
        const auto latency = instance->getLatencySamples();

        // Noise, so that a sample too early or too late cannot match.
        constexpr int frames = 64 * blockSize;
        Channels input ((size_t) channelCount, std::vector<float> ((size_t) frames));
        juce::Random random (7);
        for (auto& channel : input)
            for (auto& sample : channel)
                sample = 0.5f * (random.nextFloat() - 0.5f);
        const auto output = render (*instance, input, blockSize, { { 0, hostBypass (true) } });

        // Past the bypass fade: the input, latency samples late, exactly.
        for (size_t channel = 0; channel < output.size(); ++channel)
            for (int frame = (int) (rate * 0.05); frame < frames; ++frame)
                ASSERT_EQ (output[channel][(size_t) frame], input[channel][(size_t) (frame - latency)]) << "channel " << channel << ", frame " << frame;
    }
}

} // namespace
