/*
 * Binds each typed reference of ParameterReferences to its parameter once, looked up by id and
 * checked by kind, so later reads need no lookup.
 */
#include "processor/ParameterReferences.h"

#include "processor/ParameterIds.h"

#include <stdexcept>
#include <string>

namespace
{
// The layout builds each parameter as the kind its reference names; anything
// else is a fault of the layout, found at the first construction.
template <typename Parameter>
Parameter& find (juce::AudioProcessorValueTreeState& state, const char* id)
{
    // The cast yields null both for an id the state lacks and for a parameter built as another
    // class, such as a bool where a float is asked for.
    auto* parameter = dynamic_cast<Parameter*> (state.getParameter (id));
    if (parameter == nullptr)
        throw std::logic_error (std::string ("the parameter layout has no parameter \"") + id + "\" of the kind its reference names");
    return *parameter;
}
} // namespace

// Members bind in their header order; the first failed find throws, so no half-bound object is
// ever built.
ParameterReferences::ParameterReferences (juce::AudioProcessorValueTreeState& state)
    : inputGain (find<juce::AudioParameterFloat> (state, ID::inputGain)),
      outputGain (find<juce::AudioParameterFloat> (state, ID::outputGain)),
      presence (find<juce::AudioParameterFloat> (state, ID::presence)),
      thickness (find<juce::AudioParameterFloat> (state, ID::thickness)),
      reverb (find<juce::AudioParameterFloat> (state, ID::reverb)),
      ampGain (find<juce::AudioParameterFloat> (state, ID::ampGain)),
      boostGain (find<juce::AudioParameterFloat> (state, ID::boostGain)),
      isAmp1 (find<juce::AudioParameterBool> (state, ID::isAmp1)),
      ampSmooth (find<juce::AudioParameterBool> (state, ID::ampSmooth)),
      irSelection (find<juce::AudioParameterInt> (state, ID::irSelection)),
      noiseGate (find<juce::AudioParameterFloat> (state, ID::noiseGate))
{
}
