#include "processor/EqAudioProcessor.h"

#include "processor/CheckedXml.h"
#include "processor/ExternalState.h"

namespace
{
// Default slot names of an older version, which a restore replaces by the
// current defaults.
const char* const oldSlotNames[5] = { "The Rocker", "Capt. Crunch", "Eh-I-See!", "Soaring Lead", "Cleaning Up" };

juce::Identifier slotNameKey (int slot) { return "p" + juce::String (slot + 1) + "n"; }
} // namespace

void EqAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host may save from a thread of its own while the plug-in's messages,
    // which also write this tree, run on another (Linux without an editor).
    const juce::MessageManagerLock messageThreadLock;

    // Written into the live tree, so that a preset saved later carries them too.
    auto& state = parameterState.state;
    state.setProperty ("lastTouchedDropdown", lastTouchedIrBox == &factoryIrBox, nullptr);
    state.setProperty ("presetPath", storedPresetPath, nullptr);
    state.setProperty ("currentMainKnobID", mainKnobParameterId, nullptr);
    state.setProperty ("irVisibility", irVisible, nullptr);
    state.setProperty ("lastPresetButton", lastPresetSlot, nullptr);
    state.setProperty ("lastBottomButton", mainKnobIndex, nullptr);
    state.setProperty ("presetVisibility", presetPanelVisible, nullptr);
    for (int slot = 0; slot < 5; ++slot)
        state.setProperty (slotNameKey (slot), presetSlotNames[(size_t) slot], nullptr);

    if (! state.hasProperty ("firstLoad"))
        state.setProperty ("firstLoad", true, nullptr);

    // copyState() first moves the parameters' latest values into their PARAM
    // children: the tree alone can lag behind a change made moments ago.
    if (auto xml = copyStateToWrite (parameterState).createXml())
        copyXmlToBinary (*xml, destData);
}

void EqAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Checked before JUCE's parser sees it: a crafted chunk could hang it,
    // overflow its stack, make it read past the chunk, or stand for a state
    // cut short.
    const auto xml = parseCheckedHostState (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // A host may restore from a thread of its own while the plug-in's messages,
    // which also use this tree and the lists, run on another (Linux without an editor).
    const juce::MessageManagerLock messageThreadLock;

    const auto restored = stateTreeFromXml (*xml, parameterState, "a host state");
    if (! restored.isValid())
        return;

    parameterState.replaceState (restored);

    auto& state = parameterState.state;
    storedPresetPath = state.getProperty ("presetPath", "").toString();
    lastTouchedIrBox = (bool) state.getProperty ("lastTouchedDropdown", true) ? &factoryIrBox : &customIrBox;
    lastPresetSlot = (int) state.getProperty ("lastPresetButton", 0);
    mainKnobIndex = (int) state.getProperty ("lastBottomButton", 0);
    presetPanelVisible = (bool) state.getProperty ("presetVisibility", false);
    mainKnobParameterId = state.getProperty ("currentMainKnobID", "amp gain").toString();

    for (int slot = 0; slot < 5; ++slot)
        if (state.getProperty (slotNameKey (slot)).toString() == oldSlotNames[slot])
            state.setProperty (slotNameKey (slot), presetSlotNames[(size_t) slot], nullptr);

    for (int slot = 0; slot < 5; ++slot)
        if (state.hasProperty (slotNameKey (slot)))
            presetSlotNames[(size_t) slot] = state.getProperty (slotNameKey (slot)).toString();

    const auto customFolder = juce::File::isAbsolutePath (state.getProperty ("customIR", "").toString())
                                  ? juce::File (state.getProperty ("customIR", "").toString()).getParentDirectory()
                                  : juce::File();
    if (customFolder != juce::File() && customFolder.isDirectory())
        scanCustomIrFolder (customFolder);

    // The restored model, tone and impulse response reach the audio path here,
    // with or without an editor; the impulse response once a rescanned bank is in.
    syncAudioPathWithState();
}
