#include "gui/EqAudioProcessorEditor.h"
#include "processor/EqAudioProcessor.h"

// Here rather than beside the processor, so that the processor includes
// nothing of the editor.
juce::AudioProcessorEditor* EqAudioProcessor::createEditor()
{
    // Only the standalone application's own window switches to the native
    // title bar; a plug-in never touches the host's windows.
    if (wrapperType == wrapperType_Standalone && juce::TopLevelWindow::getNumTopLevelWindows() == 1)
        if (auto* applicationWindow = juce::TopLevelWindow::getTopLevelWindow (0))
            applicationWindow->setUsingNativeTitleBar (true);

    // The editor reads the state as it is built.
    const juce::ScopedLock stateAccess (stateLock);
    auto* editor = new EqAudioProcessorEditor (*this, parameterState);
    openEditor = editor;
    return editor;
}
