#include "processor/ParameterFollower.h"

#include "processor/EqAudioProcessor.h"
#include "processor/ToneBandGains.h"

ParameterFollower::ParameterFollower (EqAudioProcessor& processorToFollow, const ParameterReferences& itsParameters)
    : processor (processorToFollow),
      parameters (itsParameters)
{
    adoptCurrentValues();
}

ParameterFollower::~ParameterFollower()
{
    // A timer callback runs as a message; holding the message thread keeps one
    // from running while the processor goes.
    const juce::MessageManagerLock messageThreadLock;
    stopTimer();
}

void ParameterFollower::start()
{
    startTimer (intervalMs);
}

void ParameterFollower::adoptCurrentValues()
{
    handled = readValues();
    seenToneBandGains = readToneBandGains();
    seenFactoryIrId = processor.factoryIrBox.getSelectedId();
    seenStateTree = processor.parameterState.state;
}

void ParameterFollower::timerCallback()
{
    const juce::ScopedLock stateAccess (processor.stateLock);
    followChanges();
}

void ParameterFollower::followChanges()
{
    // Restoring host state and applying a preset replace the whole tree and
    // then bring the sound in line themselves.
    if (processor.parameterState.state != seenStateTree)
    {
        adoptCurrentValues();
        return;
    }

    const auto current = readValues();

    if (current.ampGain != handled.ampGain || current.boostGain != handled.boostGain || current.isAmp1 != handled.isAmp1)
        processor.selectAmpModel();

    const auto gains = readToneBandGains();
    const bool thicknessBandsMoved = gains[0] != seenToneBandGains[0] || gains[1] != seenToneBandGains[1];
    if (current.thickness != handled.thickness && ! thicknessBandsMoved)
        ToneBandGains::set (processor.toneBandGains, ToneBandGains::Control::thickness, current.thickness);
    if (current.presence != handled.presence && gains[2] == seenToneBandGains[2])
        ToneBandGains::set (processor.toneBandGains, ToneBandGains::Control::presence, current.presence);

    // The factory list's handler writes "ir selection" when the list changes
    // ("Off" and the last items write 15), and the knob changes the list when
    // it edits "ir selection": a value the list already stands for is theirs.
    const auto factoryId = processor.factoryIrBox.getSelectedId();
    const auto valueOfList = factoryId == 0 ? 0 : juce::jmin (factoryId - 1, 15);
    if (current.irSelection != handled.irSelection && factoryId == seenFactoryIrId
        && current.irSelection != valueOfList)
        processor.selectFactoryImpulseResponse (current.irSelection % 19 + 1);

    // The values read above, not new ones: a change arriving meanwhile is
    // handled at the next look.
    handled = current;
    seenToneBandGains = readToneBandGains();
    seenFactoryIrId = processor.factoryIrBox.getSelectedId();
}

ParameterFollower::Values ParameterFollower::readValues() const
{
    return { parameters.ampGain.get(), parameters.boostGain.get(), parameters.isAmp1.get(),
             parameters.thickness.get(), parameters.presence.get(), parameters.irSelection.get() };
}

std::array<float, 3> ParameterFollower::readToneBandGains() const
{
    return { processor.toneBandGains[0].load(), processor.toneBandGains[1].load(), processor.toneBandGains[2].load() };
}
