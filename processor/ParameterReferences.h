#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameters that the processor's own code reads, as typed references
// found once when the processor is built, so that nothing looks a parameter up
// by its id afterwards. The audio callback reads "input gain", "noise gate",
// "amp smooth", "reverb" and "output gain" once per block; the model
// selection, the tone band gains and the follower read the others on the
// message thread. Every value is the parameter's own atomic: reading one is
// lock-free on any thread.
struct ParameterReferences
{
    // Every parameter of the layout must be in state.
    explicit ParameterReferences (juce::AudioProcessorValueTreeState& state);

    juce::AudioParameterFloat& inputGain;
    juce::AudioParameterFloat& outputGain;
    juce::AudioParameterFloat& presence;
    juce::AudioParameterFloat& thickness;
    juce::AudioParameterFloat& reverb;
    juce::AudioParameterFloat& ampGain;
    juce::AudioParameterFloat& boostGain;
    juce::AudioParameterBool& isAmp1;
    juce::AudioParameterBool& ampSmooth;
    juce::AudioParameterInt& irSelection;
    juce::AudioParameterFloat& noiseGate;
};

// A parameter's default in its own units.
inline float defaultOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}
