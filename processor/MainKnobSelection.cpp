#include "processor/EqAudioProcessor.h"

#include "processor/MainKnobTarget.h"

namespace
{

// The bottom button that edits a parameter: gain 0, gate 1, eq 2, ir 3,
// reverb 4; -1 for an id that no bottom button stands for.
int bottomButtonFor (const juce::String& parameterId)
{
    if (parameterId == ID::ampGain)
        return 0;
    if (parameterId == ID::thickness || parameterId == ID::presence)
        return 2;
    if (parameterId == ID::irSelection)
        return 3;
    if (parameterId == ID::noiseGate)
        return 1;
    if (parameterId == ID::reverb)
        return 4;
    return -1;
}

} // namespace

void EqAudioProcessor::updateMainKnobSelection()
{
    auto* editor = openEditor;
    if (editor == nullptr)
        return;

    mainKnobParameterId = parameterState.state.getProperty (StateKey::currentMainKnobId).toString();

    const int index = bottomButtonFor (mainKnobParameterId);
    if (index < 0)
        return;

    mainKnobIndex = index;
    editor->selectMainKnobButton (index);
}
