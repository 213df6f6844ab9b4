#pragma once

#include "processor/ParameterReferences.h"

#include <cmath>

// The parameters that shape the sound, as the audio callback read them for
// one slice of a host block.
struct BlockParameters
{
    float inputGainDb;
    float noiseGateDb;
    // Set by the amp model stage while its cross-fade runs.
    bool ampSmooth;
    float reverb;
    float outputGainDb;
    float ampGain = 1.0f;
    bool isAmp1 = true;
    float thickness = 0.0f;
    float presence = 0.0f;
    int irSelection = 0;

    // What a slice uses in place of a value that is not a finite number
    // inside the parameter's range: the parameters' defaults, taken once when
    // the processor is built.
    struct Defaults
    {
        explicit Defaults (const ParameterReferences& parameters)
            : inputGainDb (defaultOf (parameters.inputGain)),
              noiseGateDb (defaultOf (parameters.noiseGate)),
              reverb (defaultOf (parameters.reverb)),
              outputGainDb (defaultOf (parameters.outputGain)),
              ampGain (defaultOf (parameters.ampGain)),
              isAmp1 (static_cast<const juce::AudioProcessorParameter&> (parameters.isAmp1).getDefaultValue() >= 0.5f),
              thickness (defaultOf (parameters.thickness)),
              presence (defaultOf (parameters.presence)),
              irSelection ((int) defaultOf (parameters.irSelection))
        {
        }

        float inputGainDb, noiseGateDb, reverb, outputGainDb, ampGain;
        bool isAmp1;
        float thickness, presence;
        int irSelection;
    };

    // A host may automate a parameter to NaN, infinity or past its range: such
    // a value would poison the audio path for good, so the slice takes the
    // default instead, and the next good value is heard again. Lock-free: each
    // value is one atomic load.
    static BlockParameters read (const ParameterReferences& parameters, const Defaults& defaults) noexcept
    {
        return { inRange (parameters.inputGain, defaults.inputGainDb),
                 inRange (parameters.noiseGate, defaults.noiseGateDb),
                 false,
                 inRange (parameters.reverb, defaults.reverb),
                 inRange (parameters.outputGain, defaults.outputGainDb),
                 inRange (parameters.ampGain, defaults.ampGain),
                 inRange (parameters.isAmp1, defaults.isAmp1),
                 inRange (parameters.thickness, defaults.thickness),
                 inRange (parameters.presence, defaults.presence),
                 inRange (parameters.irSelection, defaults.irSelection) };
    }

private:
    static float inRange (const juce::AudioParameterFloat& parameter, float fallback) noexcept
    {
        const auto value = parameter.get();
        const auto& range = parameter.range;
        return std::isfinite (value) && value >= range.start && value <= range.end ? value : fallback;
    }

    static bool inRange (const juce::AudioParameterBool& parameter, bool fallback) noexcept
    {
        const auto value = static_cast<const juce::AudioProcessorParameter&> (parameter).getValue();
        return std::isfinite (value) && value >= 0.0f && value <= 1.0f ? value >= 0.5f : fallback;
    }

    static int inRange (const juce::AudioParameterInt& parameter, int fallback) noexcept
    {
        // The normalised value first: a NaN stored in the parameter has no integer.
        const auto normalised = static_cast<const juce::AudioProcessorParameter&> (parameter).getValue();
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            return fallback;
        const auto value = parameter.get();
        return value >= parameter.getRange().getStart() && value <= parameter.getRange().getEnd() ? value : fallback;
    }
};
