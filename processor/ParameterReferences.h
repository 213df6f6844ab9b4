#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The parameters that the processor's own code reads, as typed references
// found once when the processor is built, so that nothing looks a parameter up
// by its id afterwards. The audio callback reads those that shape the sound
// in every slice and writes "amp smooth"; the editor's records read some on
// the message thread. Every value is the parameter's own atomic: reading one
// is lock-free on any thread.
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
