#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterReferences.h"

#include <array>
#include <atomic>

class EqAudioProcessor;

// Brings a change of the parameters that shape the sound without the audio
// callback reading them ("amp gain", "boost gain", "is amp 1", "thickness",
// "presence", "ir selection") to the audio path as the large knob would:
// a host, its automation or a generic editor changes the sound as the
// processor's own editor does.
//
// A message-thread timer compares the parameters' atomic values with the ones
// it handled last. Automation changes them on the audio thread, which does
// nothing for this: no message is posted and no lock is taken there.
//
// A change that the editor, a preset or a restore has already carried out is
// not carried out again: the model selection ignores the model already chosen,
// tone band gains that moved since the last look were set by whoever changed
// the parameter, a factory list whose selection moved was set by the editor,
// and a replaced state tree comes with its own follow-up (the preset strip's,
// or the processor's after a host restore).
//
// Message thread only, apart from the destructor, which a host may run on its
// own thread. A look holds the processor's stateLock.
class ParameterFollower : private juce::Timer
{
public:
    ParameterFollower (EqAudioProcessor& processorToFollow, const ParameterReferences& itsParameters);
    ~ParameterFollower() override;

    // Starts looking every intervalMs; the processor calls it once it is
    // completely built.
    void start();

    // Takes the current parameter values, tone band gains, factory selection
    // and state tree as handled, after the audio path has been brought in line
    // with them by other means.
    void adoptCurrentValues();

    static constexpr int intervalMs = 10;

private:
    struct Values
    {
        float ampGain, boostGain;
        bool isAmp1;
        float thickness, presence;
        int irSelection;
    };

    void timerCallback() override;
    // One look: compares, carries out what nobody else did, remembers.
    void followChanges();
    Values readValues() const;
    std::array<float, 3> readToneBandGains() const;

    EqAudioProcessor& processor;
    const ParameterReferences& parameters;

    Values handled {};
    std::array<float, 3> seenToneBandGains {};
    int seenFactoryIrId = 0;
    juce::ValueTree seenStateTree;

    JUCE_DECLARE_NON_COPYABLE (ParameterFollower)
};
