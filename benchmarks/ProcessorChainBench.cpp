#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "processor/EqAudioProcessor.h"
#include "tests/support/ProcessorParameters.h"

#include <cmath>
#include <cstdint>
#include <memory>

// The processor writes its preset folder under HOME when it is built; the
// throwaway HOME that ProcessorConstructionBench.cpp sets up before static
// initialisation covers these benchmarks too, as they run in the same program.

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int channelCount = 2;
// One second of input, replayed block after block.
constexpr int inputLength = 48000;

// Bank entries: amp 1 at gain 5.0, and amp 2 at gain 5.5 as the model a
// cross-fade leaves.
constexpr size_t activeModelIndex = 8;
constexpr size_t fadingModelIndex = 28;

// A plucked A2 string: decaying harmonics, the upper ones dying faster, plucked
// again every quarter second so that the gate stays open.
juce::AudioBuffer<float> pluckedTone()
{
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

// A processor as a host runs it: prepared for stereo at 48 kHz, gate on, a
// factory model, a factory impulse response and some reverb.
struct PreparedChain
{
    explicit PreparedChain (int blockSize)
        : processor (std::make_unique<EqAudioProcessor>()), input (pluckedTone()), block (channelCount, blockSize)
    {
        vexmire::test::setParameter (processor->parameterState, "noise gate", -60.0f);
        vexmire::test::setParameter (processor->parameterState, "reverb", 0.3f);

        processor->pendingAmpModel.handOver (processor->ampModels[activeModelIndex]);
        processor->pendingImpulseResponse.handOver (processor->factoryImpulseResponses[0]);
        processor->irEnabled.store (true);

        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    // The next block of the input through the chain, as a host hands it over.
    void processNextBlock()
    {
        const auto blockSize = block.getNumSamples();
        if (readPosition + blockSize > inputLength)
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

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::unique_ptr<EqAudioProcessor> processor;
    juce::AudioBuffer<float> input;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    int readPosition = 0;
};

// The whole chain at 48 kHz in stereo. Items are samples per channel, so the
// rate divided by 48000 is how many real-time streams one core carries.
void BM_ProcessBlockStereo (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    PreparedChain chain (blockSize);
    chain.warmUp();

    for (auto _ : state)
        chain.processNextBlock();

    state.SetItemsProcessed (state.iterations() * blockSize);
}

// The same during a model cross-fade, when two models run on every block. The
// fade is wound back before it would end, so it never completes.
void BM_ProcessBlockCrossfade (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    PreparedChain chain (blockSize);
    chain.warmUp();

    auto& processor = *chain.processor;
    processor.previousAmpModel = processor.ampModels[fadingModelIndex];
    processor.requestAmpCrossfade();

    for (auto _ : state)
    {
        if (processor.crossfadePosition + (unsigned int) blockSize >= processor.crossfadeLength)
            processor.crossfadePosition = 0;
        chain.processNextBlock();
    }

    if (! (processor.parameterState.getRawParameterValue ("amp smooth")->load() >= 0.5f))
        state.SkipWithError ("the cross-fade ended during the run");
    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (BM_ProcessBlockStereo)->Arg (512)->Arg (64);
BENCHMARK (BM_ProcessBlockCrossfade)->Arg (512);

} // namespace
