#include "processor/EqAudioProcessor.h"

void EqAudioProcessor::syncModelAndToneWithState()
{
    selectAmpModel();
    setToneBandsFromParameters();
}

void EqAudioProcessor::handOverImpulseResponseOfState()
{
    // The factory list's items never change: ids 1 to 18, then "Off". A state
    // without "lastIR" names nothing beyond "ir selection".
    const auto& state = parameterState.state;
    if (! state.hasProperty (StateKey::lastIr))
        return;

    // A custom item plays once the rescanned bank is in; nothing else meanwhile.
    const auto lastIr = (int) state.getProperty (StateKey::lastIr, 0);
    if (lastIr > factoryImpulseResponseCount + 1)
    {
        handOverImpulseResponse (nullptr, true);
        return;
    }

    handOverImpulseResponse (itemResponse (factoryImpulseResponses, lastIr));
}

void EqAudioProcessor::syncListsWithState()
{
    // A custom item waits for a rescanned bank, so that it names an item of
    // the folder as it is now. A factory item is taken at once, so that a host
    // may bounce straight away; an earlier scan's selection is dropped so it
    // cannot overtake this one.
    const bool customItem = (int) parameterState.state.getProperty (StateKey::lastIr, 0) > factoryIrBox.getNumItems();
    if (customItem)
    {
        afterCustomIrScan ([this] {
            const auto lastIr = (int) parameterState.state.getProperty (StateKey::lastIr, 0);
            selectCustomImpulseResponseOfState (lastIr - factoryIrBox.getNumItems());
        });
        return;
    }
    afterCustomIrScan ({});
    syncImpulseResponseWithState();
}

void EqAudioProcessor::syncImpulseResponseWithState()
{
    // Without "lastIR" the cabinet is the one "ir selection" names, and the
    // lists show nothing.
    if (! parameterState.state.hasProperty (StateKey::lastIr))
        return;

    // "lastIR" counts custom ids after the factory list's items.
    const auto lastIr = (int) parameterState.state.getProperty (StateKey::lastIr, 0);
    const auto factoryItems = factoryIrBox.getNumItems();
    auto& box = lastIr <= factoryItems ? factoryIrBox : customIrBox;
    const auto idBefore = box.getSelectedId();
    box.setSelectedId (lastIr <= factoryItems ? lastIr : lastIr - factoryItems, juce::sendNotificationAsync);
    if (! listHandlerTakesOver (box, idBefore))
        handOverImpulseResponse (listItemResponse (box, box.getSelectedId()));
}
