#include "processor/EqAudioProcessor.h"

#include "processor/CheckedXml.h"
#include "processor/ExternalState.h"
#include "processor/ParameterIds.h"

namespace
{
// Default slot names of an older version, which a restore replaces by the
// current defaults.
const char* const oldSlotNames[5] = { "The Rocker", "Capt. Crunch", "Eh-I-See!", "Soaring Lead", "Cleaning Up" };

juce::Identifier slotNameKey (int slot) { return StateKey::presetSlotNames[slot]; }

bool onMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

// A host may save and restore from any thread, also while its own UI thread,
// which then runs the plug-in's messages, waits for that call. So neither call
// waits for the message thread: both hold stateLock, which the message
// thread's users of the state hold too (see EqAudioProcessor.h), and leave to
// the message thread, by a post, what only it may do.
//
// Off the message thread the live tree is written only through copyState()
// and replaceState(): JUCE's parameter state writes parameter values into it
// from a timer on the message thread under a lock of its own, which only those
// two take as well.

void EqAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock stateAccess (stateLock);

    juce::ValueTree copy;
    if (onMessageThread())
    {
        // Written into the live tree, so that a preset saved later carries them too.
        writeUserInterfaceProperties (parameterState.state);
        copy = copyStateToWrite (parameterState);
    }
    else
    {
        // The same properties, in the copy now and in the live tree once the
        // message thread runs.
        copy = copyStateToWrite (parameterState);
        writeUserInterfaceProperties (copy);
        treeSavedOffMessageThread = parameterState.state;
        saveFollowUp.post();
    }

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void EqAudioProcessor::writeUserInterfaceProperties (juce::ValueTree& tree) const
{
    tree.setProperty (StateKey::lastTouchedDropdown, lastTouchedIrBox == &factoryIrBox, nullptr);
    tree.setProperty (StateKey::presetPath, storedPresetPath, nullptr);
    tree.setProperty (StateKey::currentMainKnobId, mainKnobParameterId, nullptr);
    tree.setProperty (StateKey::irVisibility, irVisible, nullptr);
    tree.setProperty (StateKey::lastPresetButton, lastPresetSlot, nullptr);
    tree.setProperty (StateKey::lastBottomButton, mainKnobIndex, nullptr);
    tree.setProperty (StateKey::presetVisibility, presetPanelVisible, nullptr);
    for (int slot = 0; slot < StateKey::presetSlotCount; ++slot)
        tree.setProperty (slotNameKey (slot), presetSlotNames[(size_t) slot], nullptr);

    // A cabinet that a host's change of "ir selection" chose is saved as the
    // factory item it plays, so that a restore plays it again: also when the
    // parameter moved away from the last hand-over's value and no block has
    // played since.
    const auto irSelection = parameters.irSelection.get();
    const bool movedSinceHandOver = handOverCount.load() > 0 && irSelection != irSelectionOfHandOver.load();
    if (cabinetFollowsParameter.load() || movedSinceHandOver)
        tree.setProperty (StateKey::lastIr, irSelection + 1, nullptr);

    if (! tree.hasProperty (StateKey::firstLoad))
        tree.setProperty (StateKey::firstLoad, true, nullptr);
}

void EqAudioProcessor::followOffThreadSave()
{
    const juce::ScopedLock stateAccess (stateLock);

    // A restore since then brought a tree that this save never saw.
    if (parameterState.state == treeSavedOffMessageThread)
        writeUserInterfaceProperties (parameterState.state);
    treeSavedOffMessageThread = {};
}

void EqAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Checked before JUCE's parser sees it: a crafted chunk could hang it,
    // overflow its stack, make it read past the chunk, or stand for a state
    // cut short.
    const auto xml = parseCheckedHostState (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const juce::ScopedLock stateAccess (stateLock);

    auto restored = stateTreeFromXml (*xml, parameterState, "a host state");
    if (! restored.isValid())
        return;

    // Renamed before the tree goes live, so that nothing is written into the
    // live tree off the message thread.
    for (int slot = 0; slot < StateKey::presetSlotCount; ++slot)
        if (restored.getProperty (slotNameKey (slot)).toString() == oldSlotNames[slot])
            restored.setProperty (slotNameKey (slot), presetSlotNames[(size_t) slot], nullptr);

    // A restore while sound plays fades like a preset: the old sound out, the
    // restored one in, counted in samples on the audio thread. One before
    // playback (a session opening, a bounce) starts as saved.
    if (getOutputLevelDb() > SignalChainConstants::meterFloorDb)
        fadeInRequested.store (true);
    parameterState.replaceState (restored);

    storedPresetPath = restored.getProperty (StateKey::presetPath, "").toString();
    lastTouchedIrBox = (bool) restored.getProperty (StateKey::lastTouchedDropdown, true) ? &factoryIrBox : &customIrBox;
    lastPresetSlot = (int) restored.getProperty (StateKey::lastPresetButton, 0);
    mainKnobIndex = (int) restored.getProperty (StateKey::lastBottomButton, 0);
    presetPanelVisible = (bool) restored.getProperty (StateKey::presetVisibility, false);
    mainKnobParameterId = restored.getProperty (StateKey::currentMainKnobId, ID::ampGain).toString();

    for (int slot = 0; slot < StateKey::presetSlotCount; ++slot)
        if (restored.hasProperty (slotNameKey (slot)))
            presetSlotNames[(size_t) slot] = restored.getProperty (slotNameKey (slot)).toString();

    // The audio thread plays the restored parameters from its next slice on.
    // What "lastIR" names beyond them goes to it now, so that a host may
    // bounce straight away, with or without an editor; the lists follow on
    // the message thread. The editor's records follow here.
    handOverImpulseResponseOfState();
    syncModelAndToneWithState();
    // A custom cabinet too, read from its file now; its list follows the rescan.
    handOverCustomImpulseResponseOfState();

    if (onMessageThread())
    {
        restoreFollowUp.cancel();
        followRestoredState();
        return;
    }
    restoreFollowUp.post();
}

void EqAudioProcessor::followRestoredState()
{
    const juce::ScopedLock stateAccess (stateLock);

    const auto customIr = parameterState.state.getProperty (StateKey::customIr, "").toString();
    const auto customFolder = juce::File::isAbsolutePath (customIr) ? juce::File (customIr).getParentDirectory() : juce::File();
    if (customFolder != juce::File() && customFolder.isDirectory())
        scanCustomIrFolder (customFolder);

    // A custom impulse response once the rescanned bank is in.
    syncListsWithState();
}
