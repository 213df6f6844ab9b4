#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A state tree read from outside the processor (a host state or a preset
// file), made ready to replace the parameter state's tree.
//
// Gives an invalid tree when the root's tag is not the state type, compared
// without regard to case; otherwise the tree takes the state's own type. A
// "PARAM" value that is not a finite number (value="nan", "inf") takes the
// parameter's default, with one line in JUCE's log that names `source`: a
// non-finite gain would otherwise turn every later output sample into NaN.
// Message thread.
juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml,
                                  const juce::AudioProcessorValueTreeState& parameterState,
                                  const juce::String& source);
