/*
 * Times a WaveNet model of two layer stacks on a block of sine input, either with the kernels the
 * machine picks or with one forced instruction set. runStandardWaveNet builds the model from fixed
 * random weights and warms it up, then each iteration processes one block and advances the model.
 * BM_WaveNetWithKernels forces a set, runs, and then restores the set that was active before; a
 * machine that cannot run the set skips the benchmark with an error.
 */
#include "simd/InstructionSet.h"
#include "neural/wavenet/WaveNet.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using neural::wavenet::LayerStackConfig;

// The configuration every embedded amp model uses.
std::vector<LayerStackConfig> standardConfigs()
{
    const std::vector<int32_t> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    return {
        { 1, 1, 8, 16, 3, dilations, "Tanh", false, false },
        { 16, 1, 1, 8, 3, dilations, "Tanh", false, true },
    };
}

void runStandardWaveNet (benchmark::State& state)
{
    const auto framesInBlock = static_cast<int32_t> (state.range (0));
    // A fixed seed gives every run and every kernel variant the same weights.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> weight (-0.3f, 0.3f);
    std::vector<float> weights (13802);
    for (auto& value : weights)
        value = weight (random);
    weights.back() = 0.02f;

    neural::wavenet::WaveNet model (standardConfigs(), 0.02f, false, weights, 48000.0);
    model.warmUpInBlocks (framesInBlock);

    std::vector<double> input (static_cast<size_t> (framesInBlock));
    std::vector<double> output (input.size());
    double phase = 0.0;
    for (auto& sample : input)
    {
        sample = 0.5 * std::sin (phase);
        phase += 0.05;
    }

    for (auto _ : state)
    {
        model.processSamples (input.data(), output.data(), framesInBlock);
        model.advance (framesInBlock);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }
    // Items are frames, so the reported rate is samples per second.
    state.SetItemsProcessed (state.iterations() * framesInBlock);
}
} // namespace

// With the kernels the machine runs best.
void BM_WaveNetStandard (benchmark::State& state)
{
    runStandardWaveNet (state);
}

// With the kernels of one instruction set, for comparing them on one machine.
void BM_WaveNetWithKernels (benchmark::State& state, simd::InstructionSet instructionSet)
{
    const auto widest = simd::activeInstructionSet();
    if (! simd::forceInstructionSet (instructionSet))
    {
        state.SkipWithError ("this machine cannot run these kernels");
        return;
    }
    runStandardWaveNet (state);
    // Restoring the earlier set leaves later benchmarks on the default kernels.
    simd::forceInstructionSet (widest);
}

// The per-set variants run only 512-frame blocks, which matches one of these sizes for comparison.
BENCHMARK (BM_WaveNetStandard)->Arg (64)->Arg (512)->Arg (2048);
BENCHMARK_CAPTURE (BM_WaveNetWithKernels, sse2, simd::InstructionSet::sse2)->Arg (512);
BENCHMARK_CAPTURE (BM_WaveNetWithKernels, avx2, simd::InstructionSet::avx2)->Arg (512);
BENCHMARK_CAPTURE (BM_WaveNetWithKernels, avx512, simd::InstructionSet::avx512)->Arg (512);
