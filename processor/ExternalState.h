#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// State trees that cross the processor's boundary: read from outside (a host
// state or a preset file), or written out to a host or a preset file.

// The longest path a property may hold: the longest path Windows accepts
// (32,767 UTF-16 units), longer than any path on Linux or macOS.
constexpr int maxStatePathLength = 32767;

// A state tree read from outside the processor, made ready to replace the
// parameter state's tree.
//
// Gives an invalid tree when the root's tag is not the state type, compared
// without regard to case, or when a property that holds a path ("presetPath",
// "customIR") is longer than maxStatePathLength, with one line in JUCE's log
// that names `source` for the latter. Otherwise the tree takes the state's own
// type. A "PARAM" value that is not a finite number (value="nan", "inf") takes
// the parameter's default, with one line in JUCE's log: a non-finite gain
// would otherwise turn every later output sample into NaN.
// Any thread; reads only the state's type and the parameters.
juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml,
                                  const juce::AudioProcessorValueTreeState& parameterState,
                                  const juce::String& source);

// A copy of the parameter state's tree to write out: the framework's copy,
// with the parameters' latest values, in which every "PARAM" child carries its
// value. A tree restored from an older save can hold a "PARAM" without one,
// which the framework's copy keeps until the parameter changes.
// Any thread: the copy is made under the parameter state's own lock.
juce::ValueTree copyStateToWrite (juce::AudioProcessorValueTreeState& parameterState);
