#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "dsp/PeakingBand.h"
#include "dsp/RoundTripResampler.h"
#include "dsp/SchroederReverb.h"
#include "dsp/noise_gate/Gain.h"
#include "dsp/noise_gate/Trigger.h"

namespace
{

std::vector<float> noiseBlock (size_t frames, uint32_t seed, float level)
{
    std::vector<float> samples (frames);
    for (auto& sample : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        sample = level * (static_cast<float> (seed) / 4294967296.0f - 0.5f);
    }
    return samples;
}

// The processor's six bands (three tone bands, three fixed) in series on two
// channels, frame by frame, with the tone bands' gains written before every
// frame as the processor's smoothers do. Items are frames (samples per channel).
void BM_PeakingBandChain (benchmark::State& state)
{
    const auto frames = static_cast<size_t> (state.range (0));
    const float centres[] = { 140.0f, 400.0f, 5750.0f, 120.0f, 200.0f, 116.0f };
    const float gains[] = { 2.0f, -1.5f, 3.0f, 2.56f, -0.4f, 0.67f };
    dsp::PeakingBand bands[6];
    for (int b = 0; b < 6; ++b)
    {
        dsp::peakingBandInit (&bands[b], 48000.0f, centres[b]);
        bands[b].gainDb = gains[b];
    }
    std::vector<float> channels[2] = { noiseBlock (frames, 1, 0.5f), noiseBlock (frames, 2, 0.5f) };
    std::vector<float> outputs[2] = { std::vector<float> (frames), std::vector<float> (frames) };
    const float toneGains[3] = { gains[0], gains[1], gains[2] };

    for (auto _ : state)
    {
        for (size_t i = 0; i < frames; ++i)
        {
            for (int b = 0; b < 3; ++b)
                bands[b].gainDb = toneGains[b];
            for (int channel = 0; channel < 2; ++channel)
            {
                float x = channels[channel][i];
                for (int b = 0; b < 6; ++b)
                    x = dsp::peakingBandProcess (&bands[b], x, channel);
                outputs[channel][i] = x;
            }
        }
        benchmark::DoNotOptimize (outputs[0].data());
        benchmark::DoNotOptimize (outputs[1].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (frames));
}

// Detection then gain on one channel, with the settings and rate written
// before every block as the processor does.
void BM_NoiseGate (benchmark::State& state)
{
    const auto frames = static_cast<size_t> (state.range (0));
    dsp::noise_gate::Trigger trigger;
    dsp::noise_gate::Gain gain;
    trigger.attachGain (&gain);
    dsp::noise_gate::GateSettings settings;
    settings.time = 0.01;
    settings.thresholdDb = -60.0;
    settings.ratio = 0.1;
    settings.openTime = 0.005;
    settings.holdTime = 0.0;
    settings.closeTime = 0.01;

    const auto noise = noiseBlock (frames, 3, 0.2f);
    std::vector<double> input (noise.begin(), noise.end());
    double* channels[] = { input.data() };

    for (auto _ : state)
    {
        trigger.applySettings (settings);
        trigger.setRate (48000.0);
        double** detected = trigger.processFrames (channels, 1, frames);
        double** gated = gain.processFrames (detected, 1, frames);
        benchmark::DoNotOptimize (gated[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (frames));
}

// The stereo reverb with the processor's voicing. The block is refilled every
// time, since the reverb scales it in place (that copy is timed too).
void BM_Reverb (benchmark::State& state)
{
    const auto frames = static_cast<size_t> (state.range (0));
    dsp::SchroederReverb* reverb = dsp::reverbCreate (1.0f, 0.0f, 0.55f, 0.9f);
    reverb->wet = 0.5f * 3.0f / 1.6666666666667f;
    std::vector<float> ringLeft (dsp::reverbRingLength), ringRight (dsp::reverbRingLength);
    int ringIndex = 1680;

    const auto sourceLeft = noiseBlock (frames, 4, 0.5f);
    const auto sourceRight = noiseBlock (frames, 5, 0.5f);
    std::vector<float> left (frames), right (frames);

    for (auto _ : state)
    {
        left = sourceLeft;
        right = sourceRight;
        dsp::reverbProcess (reverb, left.data(), right.data(), ringLeft.data(), ringRight.data(), &ringIndex,
                            static_cast<int> (frames), 2);
        benchmark::DoNotOptimize (ringLeft.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (frames));
    dsp::reverbRelease (reverb);
}

} // namespace

// The processor's rate conversion at the host rate of the argument: a stereo
// host block of 512 frames to 48 kHz and back, with nothing in between.
// Items are host frames; "realtime" is how many such streams one core carries.
void BM_RoundTripResampler (benchmark::State& state)
{
    constexpr int frames = 512;
    const auto hostRate = (double) state.range (0);
    dsp::RoundTripResampler resampler;
    resampler.prepare (hostRate, 48000.0, 8192);
    std::vector<float> channels[2] = { noiseBlock (frames, 1, 0.5f), noiseBlock (frames, 2, 0.5f) };
    float* pointers[2] = { channels[0].data(), channels[1].data() };

    for (auto _ : state)
    {
        resampler.process (pointers, 2, frames, [] (float* const* inner, int innerFrames) {
            benchmark::DoNotOptimize (inner[0]);
            benchmark::DoNotOptimize (innerFrames);
        });
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * frames);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * frames / hostRate, benchmark::Counter::kIsRate);
}

BENCHMARK (BM_PeakingBandChain)->Arg (512);
BENCHMARK (BM_RoundTripResampler)->Arg (44100)->Arg (96000);
BENCHMARK (BM_NoiseGate)->Arg (512);
BENCHMARK (BM_Reverb)->Arg (512);
