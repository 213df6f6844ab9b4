#pragma once

#include "processor/ParameterReferences.h"

#include <cmath>

// The five parameter values as the audio callback read them at the start of a
// host block.
struct BlockParameters
{
    float inputGainDb;
    float noiseGateDb;
    bool ampSmooth;
    float reverb;
    float outputGainDb;

    // What a block uses in place of a value that is not a finite number: the
    // parameters' defaults, taken once when the processor is built.
    struct Defaults
    {
        explicit Defaults (const ParameterReferences& parameters)
            : inputGainDb (defaultOf (parameters.inputGain)),
              noiseGateDb (defaultOf (parameters.noiseGate)),
              reverb (defaultOf (parameters.reverb)),
              outputGainDb (defaultOf (parameters.outputGain))
        {
        }

        float inputGainDb, noiseGateDb, reverb, outputGainDb;
    };

    // A host may automate a parameter to NaN or infinity: such a value would
    // poison the audio path for good, so the block takes the default instead.
    // Lock-free: each value is one atomic load.
    static BlockParameters read (const ParameterReferences& parameters, const Defaults& defaults) noexcept
    {
        const auto finiteOr = [] (float value, float fallback) { return std::isfinite (value) ? value : fallback; };
        return { finiteOr (parameters.inputGain.get(), defaults.inputGainDb),
                 finiteOr (parameters.noiseGate.get(), defaults.noiseGateDb),
                 parameters.ampSmooth.get(),
                 finiteOr (parameters.reverb.get(), defaults.reverb),
                 finiteOr (parameters.outputGain.get(), defaults.outputGainDb) };
    }
};
