#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vexmire::test
{

// Sets a parameter to a value in its own units as a host's automation does:
// through the normalised value, notifying the host and every attachment.
// Throws when the state has no parameter of that id.
void setParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id, float value);

} // namespace vexmire::test
