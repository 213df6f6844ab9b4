#include "processor/EqAudioProcessor.h"

#include "processor/ToneBandGains.h"

namespace
{
// The change handler that an open editor installs on a list takes a changed
// selection over when its asynchronous notification arrives.
bool handlerTakesOver (const juce::ComboBox& box, int idBefore)
{
    return box.onChange != nullptr && box.getSelectedId() != idBefore;
}
} // namespace

void EqAudioProcessor::handOverSelectedImpulseResponse (juce::ComboBox& box)
{
    const auto& bank = &box == &factoryIrBox ? factoryImpulseResponses : customImpulseResponses;
    const auto index = box.getSelectedId() - 1;
    if (! juce::isPositiveAndBelow (index, (int) bank.size()))
    {
        // "Off" or nothing selected: the slots keep what they hold.
        irEnabled = false;
        return;
    }

    // Slot first, then the switch, so the stage never runs a response it is
    // about to replace. What the audio thread had not taken yet dies here.
    auto untaken = pendingImpulseResponse.handOver (bank[(size_t) index]);
    untaken.reset();
    irEnabled = true;
}

void EqAudioProcessor::selectFactoryImpulseResponse (int id)
{
    const auto idBefore = factoryIrBox.getSelectedId();
    factoryIrBox.setSelectedId (id, juce::sendNotificationAsync);
    if (handlerTakesOver (factoryIrBox, idBefore))
        return;

    lastTouchedIrBox = &factoryIrBox;
    parameterState.state.setProperty ("lastTouchedDropdown", true, nullptr);
    handOverSelectedImpulseResponse (factoryIrBox);
    customIrBox.setSelectedId (customIrBox.getNumItems(), juce::dontSendNotification);
    // Saved with the state, so that a restore selects this response again.
    parameterState.state.setProperty ("lastIR", factoryIrBox.getSelectedId(), nullptr);
}

void EqAudioProcessor::syncAudioPathWithState()
{
    syncModelAndToneWithState();
    syncListsWithState();
}

void EqAudioProcessor::syncModelAndToneWithState()
{
    selectAmpModel();

    ToneBandGains::setFromTone (toneBandGains,
                                parameterState.getRawParameterValue ("thickness")->load(),
                                parameterState.getRawParameterValue ("presence")->load());
}

void EqAudioProcessor::handOverFactoryImpulseResponseOfState()
{
    // The factory list's items never change: ids 1 to 18, then "Off".
    const auto lastIr = (int) parameterState.state.getProperty (StateKey::lastIr, 0);
    if (lastIr > factoryImpulseResponseCount + 1)
        return;

    if (lastIr < 1 || lastIr > factoryImpulseResponseCount)
    {
        irEnabled = false;
        return;
    }

    auto untaken = pendingImpulseResponse.handOver (factoryImpulseResponses[(size_t) lastIr - 1]);
    untaken.reset();
    irEnabled = true;
}

void EqAudioProcessor::syncListsWithState()
{
    parameterFollower.adoptCurrentValues();

    // A custom item waits for a rescanned bank, so that it names an item of
    // the folder as it is now. A factory item is taken at once, so that a host
    // may bounce straight away; an earlier scan's selection is dropped so it
    // cannot overtake this one.
    const bool customItem = (int) parameterState.state.getProperty (StateKey::lastIr, 0) > factoryIrBox.getNumItems();
    if (customItem)
    {
        afterCustomIrScan ([this] { syncImpulseResponseWithState(); });
        return;
    }
    afterCustomIrScan ({});
    syncImpulseResponseWithState();
}

void EqAudioProcessor::syncImpulseResponseWithState()
{
    // "lastIR" counts custom ids after the factory list's items.
    const auto lastIr = (int) parameterState.state.getProperty (StateKey::lastIr, 0);
    const auto factoryItems = factoryIrBox.getNumItems();
    auto& box = lastIr <= factoryItems ? factoryIrBox : customIrBox;
    const auto idBefore = box.getSelectedId();
    box.setSelectedId (lastIr <= factoryItems ? lastIr : lastIr - factoryItems, juce::sendNotificationAsync);
    if (! handlerTakesOver (box, idBefore))
        handOverSelectedImpulseResponse (box);
}
