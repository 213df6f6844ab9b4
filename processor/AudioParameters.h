#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>

// The parameters the audio callback reads, looked up once when the processor
// is built so that a block never searches the parameter table. The values are
// the parameters' own atomics; "amp smooth" is cleared through the parameter
// on the message thread (CrossfadeEnd), so that the host hears of it.
struct AudioParameters
{
    std::atomic<float>* inputGainDb = nullptr;
    std::atomic<float>* noiseGateDb = nullptr;
    std::atomic<float>* ampSmooth = nullptr;
    std::atomic<float>* reverb = nullptr;
    std::atomic<float>* outputGainDb = nullptr;
    juce::RangedAudioParameter* ampSmoothParameter = nullptr;

    // What a block uses in place of a value that is not a finite number.
    float inputGainDefault = 0.0f, noiseGateDefault = 0.0f, reverbDefault = 0.0f, outputGainDefault = 0.0f;

    static AudioParameters find (juce::AudioProcessorValueTreeState& state)
    {
        const auto defaultOf = [&state] (const char* id) {
            auto* parameter = state.getParameter (id);
            return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f;
        };

        AudioParameters found;
        found.inputGainDefault = defaultOf ("input gain");
        found.noiseGateDefault = defaultOf ("noise gate");
        found.reverbDefault = defaultOf ("reverb");
        found.outputGainDefault = defaultOf ("output gain");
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

    // A host may automate a parameter to NaN or infinity: such a value would
    // poison the audio path for good, so the block takes the default instead.
    static BlockParameters read (const AudioParameters& parameters) noexcept
    {
        const auto finiteOr = [] (float value, float fallback) { return std::isfinite (value) ? value : fallback; };
        return { finiteOr (parameters.inputGainDb->load(), parameters.inputGainDefault),
                 finiteOr (parameters.noiseGateDb->load(), parameters.noiseGateDefault),
                 parameters.ampSmooth->load() >= 0.5f,
                 finiteOr (parameters.reverb->load(), parameters.reverbDefault),
                 finiteOr (parameters.outputGainDb->load(), parameters.outputGainDefault) };
    }
};
