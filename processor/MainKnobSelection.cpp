#include "processor/EqAudioProcessor.h"

#include "gui/EqAudioProcessorEditor.h"

namespace
{

// The bottom button that edits a parameter: gain 0, gate 1, eq 2, ir 3,
// reverb 4; -1 for an id that no bottom button stands for.
int bottomButtonFor (const juce::String& parameterId)
{
    if (parameterId == "amp gain")
        return 0;
    if (parameterId == "thickness" || parameterId == "presence")
        return 2;
    if (parameterId == "ir selection")
        return 3;
    if (parameterId == "noise gate")
        return 1;
    if (parameterId == "reverb")
        return 4;
    return -1;
}

} // namespace

void EqAudioProcessor::updateMainKnobSelection()
{
    auto* editor = openEditor;
    if (editor == nullptr)
        return;

    mainKnobParameterId = parameterState.state.getProperty ("currentMainKnobID").toString();

    const int index = bottomButtonFor (mainKnobParameterId);
    if (index < 0)
        return;

    mainKnobIndex = index;
    auto& surface = editor->centralComponents;
    surface.clickButtonForSync (surface.bottomButtons[index]);
}
