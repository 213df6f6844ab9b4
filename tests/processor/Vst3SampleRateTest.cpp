#include "HostedBundleTest.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "processor/ParameterIds.h"
#include "tests/support/HostChunks.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

// The hosted bundle at the host rates players use: the same sound as at
// 48 kHz, the delay of the rate conversion reported, and a reverb tail that
// a host which stops at silence does not cut off.

namespace
{

constexpr double referenceRate = 48000.0;
constexpr int blockSize = 512;
constexpr double pi = 3.141592653589793;
// Long enough for the restored model's cross-fade and the output ramp.
constexpr double prerollSeconds = 0.5;

// A guitar-like signal, defined in time so that every rate samples the same
// sound: an E major chord strummed from the low string up, three times a
// second apart, each string's harmonics decaying, the upper ones faster.
std::vector<float> strummedChord (double sampleRate, double seconds)
{
    const double strings[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
    std::vector<double> sum ((size_t) (sampleRate * seconds), 0.0);
    for (int strum = 0; strum < 3; ++strum)
    {
        for (int string = 0; string < 6; ++string)
        {
            const auto start = strum + 0.012 * string;
            const auto first = (size_t) std::ceil (start * sampleRate);
            for (int harmonic = 1; harmonic <= 24; ++harmonic)
            {
                // The decaying sine as a rotating phasor, one step per frame.
                const std::complex<double> pole (-(1.5 + 0.8 * harmonic), 2.0 * pi * strings[string] * harmonic);
                const auto step = std::exp (pole / sampleRate);
                auto phasor = std::exp (pole * ((double) first / sampleRate - start)) / (double) harmonic;
                for (auto frame = first; frame < sum.size(); ++frame, phasor *= step)
                    sum[frame] += phasor.imag();
            }
        }
    }
    std::vector<float> signal (sum.size());
    std::transform (sum.begin(), sum.end(), signal.begin(), [] (double sample) { return (float) (0.06 * sample); });
    return signal;
}

// A short raised-cosine click at clickSeconds, 0.25 ms wide.
std::vector<float> click (double sampleRate, double seconds, double clickSeconds)
{
    constexpr double width = 0.00025;
    std::vector<float> signal ((size_t) (sampleRate * seconds));
    for (size_t frame = 0; frame < signal.size(); ++frame)
    {
        const auto sinceStart = (double) frame / sampleRate - (clickSeconds - width / 2.0);
        if (sinceStart > 0.0 && sinceStart < width)
            signal[frame] = (float) (0.5 * (1.0 - std::cos (2.0 * pi * sinceStart / width)));
    }
    return signal;
}

double decibels (double power)
{
    return 10.0 * std::log10 (power);
}

double meanSquare (const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto frame = from; frame < to; ++frame)
        sum += (double) signal[frame] * signal[frame];
    return sum / (double) (to - from);
}

// The level in each third-octave band from 80 Hz to 8 kHz, in dB: Welch's
// average of Hann-windowed segments one second long at every rate, so that
// the bands see the same resolution in hertz whatever the rate.
std::vector<double> thirdOctaveLevels (const std::vector<float>& signal, double sampleRate)
{
    const auto segment = (int) sampleRate;
    const auto order = (int) std::ceil (std::log2 ((double) segment));
    const auto size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    double windowSquares = 0.0;
    int segments = 0;
    std::vector<float> data ((size_t) size * 2);
    for (size_t start = 0; start + (size_t) segment <= signal.size(); start += (size_t) segment / 2, ++segments)
    {
        std::fill (data.begin(), data.end(), 0.0f);
        windowSquares = 0.0;
        for (int frame = 0; frame < segment; ++frame)
        {
            const auto window = 0.5 - 0.5 * std::cos (2.0 * pi * frame / segment);
            data[(size_t) frame] = (float) (window * signal[start + (size_t) frame]);
            windowSquares += window * window;
        }
        fft.performFrequencyOnlyForwardTransform (data.data(), true);
        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += (double) data[bin] * data[bin];
    }

    std::vector<double> levels;
    for (int band = -11; band <= 9; ++band)
    {
        const auto centre = 1000.0 * std::pow (10.0, band / 10.0);
        const auto low = centre * std::pow (10.0, -0.05), high = centre * std::pow (10.0, 0.05);
        double sum = 0.0;
        for (size_t bin = 0; bin < power.size(); ++bin)
        {
            const auto frequency = (double) bin * sampleRate / size;
            if (frequency >= low && frequency < high)
                sum += power[bin];
        }
        // Both sides of the spectrum, per segment: the band's share of the mean square.
        levels.push_back (decibels (2.0 * sum / ((double) size * windowSquares * segments)));
    }
    return levels;
}

// A host state chunk of a session with amp ampNumber at gain, factory cabinet
// cabinet and the reverb at reverb, as the editor would have saved it.
juce::MemoryBlock sessionChunk (int ampNumber, float gain, int cabinet, float reverb = 0.0f)
{
    EqAudioProcessor source;
    auto& state = source.parameterState;
    state.getParameterAsValue (ID::isAmp1).setValue (ampNumber == 1);
    state.getParameterAsValue (ID::ampGain).setValue (gain);
    state.getParameterAsValue (ID::irSelection).setValue (std::min (cabinet - 1, 15));
    state.getParameterAsValue (ID::reverb).setValue (reverb);
    state.getParameterAsValue (ID::noiseGate).setValue (-100.0f);
    state.state.setProperty (StateKey::lastIr, cabinet, nullptr);
    juce::MemoryBlock componentState;
    source.getStateInformation (componentState);
    return vexmire::test::juceHostChunk (componentState);
}

class Vst3SampleRateTest : public HostedBundleTest
{
protected:
    // A new instance at sampleRate in the session of chunk, prepared and past
    // its preroll.
    static std::unique_ptr<juce::AudioPluginInstance> openSession (double sampleRate, const juce::MemoryBlock& chunk)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance == nullptr)
            return nullptr;
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        restoreSession (*instance, chunk);
        return instance;
    }

    // The session of chunk restored into instance, and its preroll of silence,
    // which also flushes what the instance played before.
    static void restoreSession (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk)
    {
        instance.setStateInformation (chunk.getData(), (int) chunk.getSize());
        render (instance, std::vector<float> ((size_t) (instance.getSampleRate() * prerollSeconds)));
    }

    // The signal through both channels of instance; channel 0 of the output.
    static std::vector<float> render (juce::AudioPluginInstance& instance, const std::vector<float>& input)
    {
        std::vector<float> output (input.size());
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (size_t start = 0; start < input.size(); start += blockSize)
        {
            const auto frames = (int) std::min ((size_t) blockSize, input.size() - start);
            block.setSize (2, frames, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input.data() + start, frames);
            instance.processBlock (block, midi);
            std::copy_n (block.getReadPointer (0), frames, output.data() + start);
        }
        return output;
    }
};

TEST_F (Vst3SampleRateTest, everyHostRateSoundsAsAt48kHz)
{
    constexpr double seconds = 3.0;
    const struct
    {
        const char* name;
        int amp;
        float gain;
        int cabinet;
    } states[] = {
        { "amp 1 at gain 5.5 with cabinet 3", 1, 5.5f, 3 },
        { "amp 2 at gain 10 with cabinet 10", 2, 10.0f, 10 },
        { "amp 2 at gain 1 with cabinet 1", 2, 1.0f, 1 },
    };

    std::vector<juce::MemoryBlock> chunks;
    for (const auto& state : states)
        chunks.push_back (sessionChunk (state.amp, state.gain, state.cabinet));

    // One instance per rate plays every state, each after its preroll.
    struct Sound
    {
        std::vector<double> bands;
        double level;
    };
    std::vector<Sound> reference;
    for (const auto rate : { referenceRate, 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        const auto input = strummedChord (rate, seconds);
        std::unique_ptr<juce::AudioPluginInstance> instance;
        for (size_t index = 0; index < chunks.size(); ++index)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + states[index].name);
            if (instance == nullptr)
                instance = openSession (rate, chunks[index]);
            else
                restoreSession (*instance, chunks[index]);
            ASSERT_NE (instance, nullptr);

            const auto output = render (*instance, input);
            const Sound sound { thirdOctaveLevels (output, rate), decibels (meanSquare (output, 0, output.size())) };
            if (rate == referenceRate)
            {
                ASSERT_GT (sound.level, -40.0) << "silent";
                reference.push_back (sound);
                continue;
            }

            const auto& expected = reference[index];
            double squares = 0.0, largest = 0.0;
            for (size_t band = 0; band < sound.bands.size(); ++band)
            {
                const auto difference = sound.bands[band] - expected.bands[band];
                squares += difference * difference;
                largest = std::max (largest, std::abs (difference));
            }
            EXPECT_LT (std::sqrt (squares / (double) sound.bands.size()), 0.5) << "RMS difference of the bands, dB";
            EXPECT_LT (largest, 1.5) << "largest difference of a band, dB";
            EXPECT_NEAR (sound.level, expected.level, 0.5) << "output level, dB";
        }
    }
}

// The click's arrival: the centre of the output's energy from just before the
// click until its response has died down, in seconds.
double arrivalSeconds (const std::vector<float>& output, double sampleRate, double clickSeconds)
{
    const auto from = (size_t) (sampleRate * (clickSeconds - 0.005));
    const auto to = (size_t) (sampleRate * (clickSeconds + 0.25));
    double energy = 0.0, moment = 0.0;
    for (auto frame = from; frame < to; ++frame)
    {
        const auto squared = (double) output[frame] * output[frame];
        energy += squared;
        moment += squared * (double) frame / sampleRate;
    }
    return moment / energy;
}

TEST_F (Vst3SampleRateTest, reportedLatencyIsTheDelayTheRateAddsOver48kHz)
{
    constexpr double clickSeconds = 0.1, seconds = 0.4;
    const auto chunk = sessionChunk (2, 1.0f, 1);

    auto reference = openSession (referenceRate, chunk);
    ASSERT_NE (reference, nullptr);
    EXPECT_EQ (reference->getLatencySamples(), 0);
    const auto referenceArrival = arrivalSeconds (render (*reference, click (referenceRate, seconds, clickSeconds)),
                                                  referenceRate,
                                                  clickSeconds);

    for (const auto rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        auto instance = openSession (rate, chunk);
        ASSERT_NE (instance, nullptr);
        // The plug-in learns its delay when the host activates it, after the
        // host has asked for it; the host hears of the change through a restart
        // request that the plug-in's own message thread posts to the host's.
        EXPECT_TRUE (runHostLoopUntil ([&] { return instance->getLatencySamples() != 0; }));
        const auto arrival = arrivalSeconds (render (*instance, click (rate, seconds, clickSeconds)), rate, clickSeconds);
        const auto measured = (arrival - referenceArrival) * rate;
        EXPECT_NEAR (instance->getLatencySamples(), measured, 2.0);
        EXPECT_LE (instance->getLatencySamples(), rate * 0.001);
    }
}

// How long after the input stops the output stays above 60 dB below its level
// while the input played, in seconds.
double sixtyDecibelSeconds (const std::vector<float>& output, double sampleRate, double playedSeconds)
{
    const auto inputEnd = (size_t) (sampleRate * playedSeconds);
    const auto floor = meanSquare (output, 0, inputEnd) * 1.0e-6;
    const auto window = (size_t) (sampleRate * 0.01);
    size_t lastLoud = inputEnd;
    for (auto start = inputEnd; start + window <= output.size(); start += window)
        if (meanSquare (output, start, start + window) > floor)
            lastLoud = start + window;
    return (double) (lastLoud - inputEnd) / sampleRate;
}

TEST_F (Vst3SampleRateTest, reportedTailCoversTheReverbsFallBy60Decibels)
{
    constexpr double played = 3.0, listened = 8.0;
    const struct
    {
        double rate;
        float reverb;
    } cases[] = { { referenceRate, 0.0f }, { referenceRate, 0.1f }, { referenceRate, 0.5f }, { referenceRate, 1.0f }, { 96000.0, 0.5f } };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (juce::String (entry.rate) + " Hz, reverb " + juce::String (entry.reverb));
        auto instance = openSession (entry.rate, sessionChunk (1, 5.5f, 3, entry.reverb));
        ASSERT_NE (instance, nullptr);
        auto input = strummedChord (entry.rate, played);
        input.resize ((size_t) (entry.rate * (played + listened)), 0.0f);
        const auto measured = sixtyDecibelSeconds (render (*instance, input), entry.rate, played);
        const auto reported = instance->getTailLengthSeconds();

        if (entry.reverb == 0.0f)
        {
            EXPECT_EQ (reported, 0.0);
            continue;
        }
        EXPECT_GE (reported, measured);
        // A host that keeps processing for the tail need not run on long after it.
        EXPECT_LT (reported, measured + 1.5);
    }
}
} // namespace
