#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The parameters the audio callback reads, looked up once when the processor
// is built so that a block never searches the parameter table. The values are
// the parameters' own atomics; "amp smooth" is also written through the
// parameter, so that the host hears of it.
struct AudioParameters
{
    std::atomic<float>* inputGainDb = nullptr;
    std::atomic<float>* noiseGateDb = nullptr;
    std::atomic<float>* ampSmooth = nullptr;
    std::atomic<float>* reverb = nullptr;
    std::atomic<float>* outputGainDb = nullptr;
    juce::RangedAudioParameter* ampSmoothParameter = nullptr;

    static AudioParameters find (juce::AudioProcessorValueTreeState& state)
    {
        AudioParameters found;
        found.inputGainDb = state.getRawParameterValue ("input gain");
        found.noiseGateDb = state.getRawParameterValue ("noise gate");
        found.ampSmooth = state.getRawParameterValue ("amp smooth");
        found.reverb = state.getRawParameterValue ("reverb");
        found.outputGainDb = state.getRawParameterValue ("output gain");
        found.ampSmoothParameter = state.getParameter ("amp smooth");
        jassert (found.inputGainDb != nullptr && found.noiseGateDb != nullptr && found.ampSmooth != nullptr
                 && found.reverb != nullptr && found.outputGainDb != nullptr && found.ampSmoothParameter != nullptr);
        return found;
    }
};

// The five parameter values as the audio callback read them at the start of a
// host block.
struct BlockParameters
{
    float inputGainDb;
    float noiseGateDb;
    bool ampSmooth;
    float reverb;
    float outputGainDb;

    static BlockParameters read (const AudioParameters& parameters) noexcept
    {
        return { parameters.inputGainDb->load(), parameters.noiseGateDb->load(), parameters.ampSmooth->load() >= 0.5f,
                 parameters.reverb->load(), parameters.outputGainDb->load() };
    }
};
