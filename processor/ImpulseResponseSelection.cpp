/*
 * Hands cabinet responses to the audio thread and selects factory list items.
 * selectFactoryImpulseResponse moves the list; when no editor handler will react, it hands the
 * item's response over itself, sets the custom list to "Off" and records the choice in the state
 * tree.
 */
#include "processor/EqAudioProcessor.h"

#include "processor/ToneBandGains.h"

void EqAudioProcessor::handOverImpulseResponse (std::shared_ptr<dsp::ImpulseResponse> response, bool withdrawUntaken)
{
    const bool on = response != nullptr;
    // With a null response and no withdrawUntaken, a pending response stays queued and only
    // irEnabled turns off.
    if (on || withdrawUntaken)
    {
        // What the audio thread had not taken yet dies here.
        auto untaken = pendingImpulseResponse.handOver (std::move (response));
        untaken.reset();
    }
    irEnabled = on;
    irSelectionOfHandOver = parameters.irSelection.get();
    cabinetFollowsParameter = false;
    // Last: the audio thread reads the rest once it sees the count move.
    handOverCount.fetch_add (1, std::memory_order_release);
}

std::shared_ptr<dsp::ImpulseResponse> EqAudioProcessor::itemResponse (const ImpulseResponseBank& bank, int id)
{
    // Ids are 1-based. An id outside 1 to the bank's size gives null.
    return id >= 1 && id <= (int) bank.size() ? bank[(size_t) id - 1] : nullptr;
}

bool EqAudioProcessor::listHandlerTakesOver (const juce::ComboBox& box, int idBefore)
{
    // True only when a handler exists and the selection really moved, so the async notification
    // will run it.
    return box.onChange != nullptr && box.getSelectedId() != idBefore;
}

void EqAudioProcessor::selectFactoryImpulseResponse (int id)
{
    const auto idBefore = factoryIrBox.getSelectedId();
    factoryIrBox.setSelectedId (id, juce::sendNotificationAsync);
    if (listHandlerTakesOver (factoryIrBox, idBefore))
        return;

    lastTouchedIrBox = &factoryIrBox;
    parameterState.state.setProperty (StateKey::lastTouchedDropdown, true, nullptr);
    handOverImpulseResponse (itemResponse (factoryImpulseResponses, factoryIrBox.getSelectedId()));
    // The custom list's last item is its "Off".
    customIrBox.setSelectedId (customIrBox.getNumItems(), juce::dontSendNotification);
    // Saved with the state, so that a restore selects this response again.
    parameterState.state.setProperty (StateKey::lastIr, factoryIrBox.getSelectedId(), nullptr);
}

void EqAudioProcessor::setToneBandsFromParameters()
{
    ToneBandGains::set (toneBandGains, ToneBandGains::Control::thickness, parameters.thickness.get());
    ToneBandGains::set (toneBandGains, ToneBandGains::Control::presence, parameters.presence.get());
}
