#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "tests/support/ProcessorParameters.h"
#include "tests/support/ProcessorInternals.h"
#include "processor/ParameterIds.h"

#include <cmath>
#include <cstdint>
#include <memory>

// The processor writes its preset folder under HOME when it is built; the
// throwaway HOME that ProcessorConstructionBench.cpp sets up before static
// initialisation covers these benchmarks too, as they run in the same program.

namespace
{

constexpr double defaultSampleRate = 48000.0;
constexpr int channelCount = 2;

// Bank entries: amp 1 at gain 5.0, and amp 2 at gain 5.5 as the model a
// cross-fade goes to.
constexpr size_t activeModelIndex = 8;
constexpr size_t fadingModelIndex = 28;

// One second of a plucked A2 string at sampleRate: decaying harmonics, the
// upper ones dying faster, plucked again every quarter second so that the gate
// stays open.
juce::AudioBuffer<float> pluckedTone (double sampleRate)
{
    const auto inputLength = (int) sampleRate;
    juce::AudioBuffer<float> tone (channelCount, inputLength);
    const auto pluckLength = (int) (sampleRate / 4.0);
    for (int frame = 0; frame < inputLength; ++frame)
    {
        const auto time = (double) (frame % pluckLength) / sampleRate;
        double sample = 0.0;
        for (int harmonic = 1; harmonic <= 8; ++harmonic)
            sample += std::exp (-time * (3.0 + 2.0 * harmonic)) / harmonic
                      * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * harmonic * time);
        for (int channel = 0; channel < channelCount; ++channel)
            tone.setSample (channel, frame, (float) (0.3 * sample));
    }
    return tone;
}

// A processor as a host runs it: prepared for stereo at sampleRate, gate on, a
// factory model, a factory impulse response and some reverb.
struct PreparedChain
{
    explicit PreparedChain (int blockSize, double rate = defaultSampleRate)
        : sampleRate (rate),
          processor (std::make_unique<EqAudioProcessor>()),
          input (pluckedTone (rate)),
          block (channelCount, blockSize)
    {
        vexmire::test::setParameter (processor->parameterState, ID::noiseGate, -60.0f);
        vexmire::test::setParameter (processor->parameterState, ID::reverb, 0.3f);

        // "ir selection" at its default names factory cabinet 1.
        vexmire::test::setParameter (processor->parameterState, ID::ampGain, 1.0f + 0.5f * (float) activeModelIndex);

        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // The next block of the input through the chain, as a host hands it over.
    void processNextBlock()
    {
        const auto blockSize = block.getNumSamples();
        if (readPosition + blockSize > input.getNumSamples())
            readPosition = 0;
        for (int channel = 0; channel < channelCount; ++channel)
            block.copyFrom (channel, 0, input, channel, readPosition, blockSize);
        readPosition += blockSize;

        processor->processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // Past the take-over of model and impulse response and the start-up ramps.
    void warmUp()
    {
        for (int frames = 0; frames < (int) sampleRate; frames += block.getNumSamples())
            processNextBlock();
    }

    const double sampleRate;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<EqAudioProcessor> processor;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int readPosition = 0;
};

// The whole chain in stereo at sampleRate. Items are samples per channel;
// "realtime" is how many real-time streams one core carries at that rate, the
// inverse of the CPU time per second of audio.
void runStereoChain (benchmark::State& state, double sampleRate)
{
    const auto blockSize = (int) state.range (0);
    PreparedChain chain (blockSize, sampleRate);
    chain.warmUp();

    for (auto _ : state)
        chain.processNextBlock();

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                     benchmark::Counter::kIsRate);
}

// At 48 kHz, in blocks of the argument.
void BM_ProcessBlockStereo (benchmark::State& state)
{
    runStereoChain (state, defaultSampleRate);
}

// In blocks of the first argument at the host rate of the second.
void processBlockStereoAtRate (benchmark::State& state)
{
    runStereoChain (state, (double) state.range (1));
}

// The same during a model cross-fade, when two models run on every block. The
// fade is wound back before it would end, so it never completes.
void BM_ProcessBlockCrossfade (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    PreparedChain chain (blockSize);
    chain.warmUp();

    auto& processor = *chain.processor;
    vexmire::test::setParameter (processor.parameterState, ID::isAmp1, 0.0f);
    vexmire::test::setParameter (processor.parameterState, ID::ampGain, 1.0f + 0.5f * (float) (fadingModelIndex - 19));

    for (auto _ : state)
    {
        if (ProcessorInternals::ampModel (processor).crossfadePosition + (unsigned int) blockSize >= ProcessorInternals::ampModel (processor).crossfadeLength)
            ProcessorInternals::ampModel (processor).crossfadePosition = 0;
        chain.processNextBlock();
    }

    if (! ProcessorInternals::ampModel (processor).isCrossfading())
        state.SkipWithError ("the cross-fade ended during the run");
    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The first block after a change of cabinet (argument 1 = 0) or of amp
// model (1), in blocks of the first argument: the switched-to response takes
// over the recent input, and two cabinets or two models run. Between the timed
// blocks the previous change's fade runs out untimed, so that every timed
// block starts one.
void BM_FirstBlockAfterChange (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    const bool cabinet = state.range (1) == 0;
    PreparedChain chain (blockSize);
    chain.warmUp();
    auto& processor = *chain.processor;
    const auto fadeBlocks = (int) (0.25 * chain.sampleRate) / blockSize + 1;

    int choice = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int untimed = 0; untimed < fadeBlocks; ++untimed)
            chain.processNextBlock();
        choice = 1 - choice;
        // The parameters name the change; the audio thread takes it in the timed block.
        if (cabinet)
            vexmire::test::setParameter (processor.parameterState, ID::irSelection, (float) choice);
        else
            vexmire::test::setParameter (processor.parameterState, ID::ampGain, 1.0f + 0.5f * (float) (activeModelIndex + choice));
        state.ResumeTiming();
        chain.processNextBlock();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (BM_ProcessBlockStereo)->Arg (512)->Arg (64);
BENCHMARK (BM_FirstBlockAfterChange)->Args ({ 64, 0 })->Args ({ 64, 1 });
// Named as one family with the 48 kHz runs: BM_ProcessBlockStereo/512/44100.
const auto* const processBlockStereoAtOtherRates = benchmark::RegisterBenchmark ("BM_ProcessBlockStereo", processBlockStereoAtRate) -> Args ({ 512, 44100 }) -> Args ({ 512, 96000 });
BENCHMARK (BM_ProcessBlockCrossfade)->Arg (512);

} // namespace
