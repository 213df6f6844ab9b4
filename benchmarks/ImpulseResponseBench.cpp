/*
 * Times a full-length impulse response on one channel of fixed noise, per block size from the
 * argument, reporting frames as items.
 */
#include "dsp/ImpulseResponse.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// A full-length response (8192 taps) run over blocks of state.range(0) frames.
void BM_ImpulseResponse8192 (benchmark::State& state)
{
    const auto framesPerBlock = static_cast<size_t> (state.range (0));

    dsp::IrSampleData data;
    data.sampleRate = 48000.0;
    data.samples.resize (dsp::ImpulseResponse::maxTapCount);
    for (size_t i = 0; i < data.samples.size(); ++i)
        data.samples[i] = static_cast<float> (std::exp (-static_cast<double> (i) / 1500.0) * std::sin (0.05 * i));
    dsp::ImpulseResponse impulseResponse (data, 48000.0);

    std::vector<double> input (framesPerBlock);
    uint32_t noise = 12345;
    for (auto& sample : input)
    {
        // A linear congruential step; dividing by 2^32 maps the state into [-0.5, 0.5).
        noise = noise * 1664525u + 1013904223u;
        sample = static_cast<double> (noise) / 4294967296.0 - 0.5;
    }
    double* channels[] = { input.data() };

    for (auto _ : state)
    {
        // The same input block goes in every iteration, and the first output sample is read so
        // that the work is kept.
        double** output = impulseResponse.processFrames (channels, 1, framesPerBlock);
        benchmark::DoNotOptimize (output[0][0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * static_cast<int64_t> (framesPerBlock));
}

BENCHMARK (BM_ImpulseResponse8192)->Arg (512)->Arg (64);

} // namespace
