#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/ImpulseResponse.h"
#include "dsp/PeakingBand.h"
#include "dsp/RoundTripResampler.h"
#include "neural/DSP.h"
#include "processor/BlockParameters.h"
#include "processor/CrossfadeEnd.h"
#include "processor/CustomIrScanner.h"
#include "processor/ParameterFollower.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterReferences.h"
#include "processor/PendingSlot.h"
#include "processor/PostedTask.h"
#include "processor/PresetManager.h"
#include "processor/ReverbOwner.h"
#include "processor/SignalChainConstants.h"
#include "processor/TempResourceFile.h"
#include "processor/stages/AmpModelStage.h"
#include "processor/stages/BypassStage.h"
#include "processor/stages/CabinetStage.h"
#include "processor/stages/FadeInStage.h"
#include "processor/stages/GateDetectionStage.h"
#include "processor/stages/GateGainStage.h"
#include "processor/stages/InputStage.h"
#include "processor/stages/OutputGainStage.h"
#include "processor/stages/OutputMeterStage.h"
#include "processor/stages/ReverbStage.h"
#include "processor/stages/ToneStage.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class MainKnobTarget;

// The system's one audio processor, which the standalone shell and the plug-in
// wrappers create through createPluginFilter() and drive through the
// juce::AudioProcessor interface.
//
// The constructor builds everything on the message thread: parameters and
// state tree, the 38 amp models, the factory impulse responses, the preset
// folder with its factory presets, and every buffer the audio path uses, so
// that processBlock() never allocates.
//
// Threads: members marked [audio] cross to the audio thread and are atomic
// values or the two lock-free hand-over slots (PendingSlot). The stages of the
// audio path and what they hold, marked [audio-only], belong to the audio
// callback once the processor runs. Everything else is message-thread state,
// which the editor reads and writes directly, holding stateLock, since a host
// may save and restore the state from a thread of its own.
class EqAudioProcessor : public juce::AudioProcessor
{
public:
    // Longest slice of a host block that the work buffers hold.
    static constexpr int maxBlockSize = SignalChainConstants::maxBlockSize;
    static constexpr int reverbRingSize = ReverbStage::reverbRingSize;
    static constexpr int factoryImpulseResponseCount = 18;
    // Frames the convolver takes per call.
    static constexpr int impulseResponseBlockSize = SignalChainConstants::impulseResponseBlockSize;

    EqAudioProcessor();
    ~EqAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    // The wrapper's bypass: the chain runs on, and its output cross-fades into
    // the input delayed by the reported latency.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;
    // How long the reverb rings at the current "reverb" setting, at least
    // until it has fallen 60 dB; 0 with the reverb off. Any thread.
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    // Defined beside the editor (gui/EditorFactory.cpp).
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    // "Default": hosts that list programs need a name for the one program.
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    // Any thread, without waiting for the message thread (HostState.cpp).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // Mono in and out, or stereo in and out.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The 24 parameters in host order.
    static juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout();

    // Meter values in dB that the audio callback publishes after each block;
    // any thread.
    float getInputLevelDb() const;
    float getOutputLevelDb() const;

    //==============================================================================
    // Amp model bank (message thread).

    // Builds bank entry bankIndex from the embedded model file of amp ampNumber
    // at gain. A missing or unparsable file leaves the entry untouched; a model
    // the engine refuses leaves it empty and is written to the JUCE log.
    void loadAmpModel (int ampNumber, double gain, int bankIndex);

    // As loadAmpModel(), from model text already in memory.
    void loadAmpModelText (const char* text, size_t sizeInBytes, int bankIndex);

    // Fills the whole bank with 38 loadAmpModel() calls: amp 1 at gains
    // 1.0, 1.5 ... 10.0 into entries 0 to 18, then amp 2 into 19 to 37.
    void loadAmpModelBank();

    // Hands the model that "is amp 1" and "amp gain" name to the audio thread,
    // with a cross-fade request. A model the audio thread had not taken yet is
    // released here. Reads the parameters' own values, which a host's change
    // reaches at once, whereas the state tree follows it only later.
    //
    // Selecting the model chosen last (playing, or still pending) does nothing:
    // no cross-fade, no hand-over, no count. So the editor's knob and the
    // processor's own follower may both ask for one change and it happens once.
    // Any thread but the audio thread, one selection at a time: the large
    // knob's handler, the follower and a host's restore may meet here.
    void selectAmpModel();

    // Sets "amp smooth", notifying the host; a fade end that the message
    // thread has not cleared yet no longer counts.
    void requestAmpCrossfade();

    //==============================================================================
    // Impulse-response banks (message thread).

    // Builds factory impulse response n (1 to 18) from its embedded blob;
    // other n do nothing.
    void loadFactoryImpulseResponse (int n);
    // "Vexmire 1" to "Vexmire 18" with ids 1 to 18, then "Off" with id 19.
    void fillFactoryIrBox();
    // True when a's name without extension sorts before b's, ignoring case.
    static bool compareFileBaseNames (const juce::File& a, const juce::File& b);
    // Starts rebuilding the custom bank and customIrBox from folder's files
    // whose extension is ".wav" in any letter case (not recursive) and returns
    // at once: the files are read on a worker thread. When the bank is
    // complete, on the message thread, customImpulseResponses and the items of
    // customIrBox are replaced together (no change notification, nothing
    // selected), then onScanned runs. Until then both keep what they held.
    // A later scan supersedes one still running: the earlier bank is dropped
    // and its onScanned never runs. Message thread.
    void scanCustomIrFolder (const juce::File& folder, std::function<void()> onScanned = {});
    // Runs action now when no custom scan is pending; otherwise the pending
    // scan runs action, instead of its own onScanned, once its bank is in.
    // Selections that must not be overtaken by an earlier scan's go through
    // here. Message thread.
    void afterCustomIrScan (std::function<void()> action);
    // True from scanCustomIrFolder() until the latest scan's bank is in and its
    // onScanned has been called. Tests wait for it by running the message loop.
    bool isCustomIrScanPending() const;
    // The message-thread half of a scan: the bank and the list items.
    void installCustomIrBank (CustomIrBank&& bank);
    // One custom response from its file at 48000 Hz, ready for the audio
    // thread. Any thread.
    static std::shared_ptr<dsp::ImpulseResponse> buildCustomImpulseResponse (const juce::File& file);
    // Re-selects an impulse response from a preset's "irOption" and
    // "customIROption", with an asynchronous change notification; a custom
    // one once its folder has been rescanned.
    void restoreIrSelection (int irOption, int customIROption);

    // Selects factory id in factoryIrBox with an asynchronous notification, as
    // the large knob does while it edits "ir selection". When the list has a
    // change handler (an open editor's) and the selection changed, that handler
    // takes the impulse response over; otherwise this does what the handler
    // would: hands it over, sets the custom list to "Off" and records the
    // selection in "lastIR" and "lastTouchedDropdown".
    void selectFactoryImpulseResponse (int id);

    // The one hand-over of an impulse response to the audio thread, for every
    // route: the lists, the knob, the follower, a preset and a restore. Hands
    // response over and switches the stage on; a null response switches the
    // stage off and leaves the slot as it is, or, with withdrawUntaken, also
    // takes back what the audio thread has not taken yet. What the audio
    // thread had not taken yet is released here. Any thread but the audio
    // thread (holding stateLock).
    void handOverImpulseResponse (std::shared_ptr<dsp::ImpulseResponse> response, bool withdrawUntaken = false);

    using ImpulseResponseBank = std::vector<std::shared_ptr<dsp::ImpulseResponse>>;
    // The response of list item id (1-based) of bank; null for "Off", no
    // selection or an id past the bank.
    static std::shared_ptr<dsp::ImpulseResponse> itemResponse (const ImpulseResponseBank& bank, int id);
    // factoryImpulseResponses for factoryIrBox, customImpulseResponses for customIrBox.
    const ImpulseResponseBank& bankOf (const juce::ComboBox& box) const;

    //==============================================================================
    // Keeping the audio path in line with the state (message thread).

    // Bringing the amp model, the tone band gains and the impulse response in
    // line with the state tree, as the preset strip does after a preset: the
    // model of "is amp 1" and "amp gain", the gains of "thickness" and
    // "presence" by their one mapping, and the item that "lastIR" names in the
    // two lists with the stage on or off as that item says. With an editor
    // open, its list handler takes the impulse response over when the selection
    // changes, so nothing is done twice. A custom impulse response waits for a
    // custom scan still running. A host's restore runs the two parts, the
    // second on the message thread when the host restores from another one.

    // The model and the tone band gains, any thread (holding stateLock):
    void syncModelAndToneWithState();
    // The tone band gains from "thickness" and "presence", as a preset or a
    // restore leaves them.
    void setToneBandsFromParameters();
    // The rest, on the message thread: the lists, and the impulse response
    // through them.
    void syncListsWithState();
    // What syncListsWithState() will hand over for a factory item or "Off" in
    // "lastIR", handed over now, without the lists: any thread (holding
    // stateLock). A custom item is left to the lists.
    void handOverFactoryImpulseResponseOfState();

    // The impulse-response half of syncListsWithState(): selects the item
    // that "lastIR" names, with an asynchronous notification, and hands its
    // response over unless an open editor's list handler will. For a caller
    // that has just rebuilt the custom list.
    void syncImpulseResponseWithState();

    //==============================================================================
    // Whether anything has changed the processor since it was built (message thread).

    // True while the state tree is still the one the constructor made (no host
    // state restored, no preset applied) and every parameter holds its
    // default. Only then may a newly opened editor recall a preset of its own.
    bool isAsConstructed() const;

    //==============================================================================
    // Main-knob selection (message thread).

    // Makes the open editor click the bottom button of "currentMainKnobID", so
    // that the large knob edits that parameter. Without an open editor nothing
    // changes.
    void updateMainKnobSelection();

    // The editor that createEditor() built, until it goes: the active editor,
    // found without JUCE's getActiveEditor(), whose lock JUCE holds while it
    // has the editor built, which takes stateLock. Message thread.
    MainKnobTarget* openEditor = nullptr;

    //==============================================================================
    // Factory content installer (message thread).

    // installFactoryPreset() for the 18 factory presets in order, then the
    // temporary folder goes if it is this user's own and empty.
    void installFactoryPresets();
    // Writes factory preset index through a temporary copy, which it removes
    // once read back.
    void installFactoryPreset (int index);
    TempResourceFile writeResourceToTempFile (const char* data, int size, const juce::String& fileName);

    //==============================================================================
    // Members, in construction order.

    // Held by whatever reads or writes the state tree, the user-interface
    // state below or the two lists: the host's state calls on any thread, and
    // on the message thread every entry into the processor's and the editor's
    // code (timers, handlers, deliveries, building the editor). Not the large
    // knob's value handler: JUCE runs it inside a parameter's notification,
    // under a lock that a restore takes while holding this one, so it touches
    // nothing a restore writes. Recursive. Never taken on the audio thread;
    // never held while waiting for the message thread, so that a host whose UI
    // thread waits for a worker saving the state cannot deadlock on it.
    juce::CriticalSection stateLock;

private:
    std::vector<std::shared_ptr<neural::DSP>> ampModels; // filled once, never changed

public:
    ImpulseResponseBank factoryImpulseResponses; // filled once

private:
    PendingSlot<neural::DSP> pendingAmpModel; // [audio] hand-over slot
    PendingSlot<dsp::ImpulseResponse> pendingImpulseResponse; // [audio] hand-over slot

public:
    std::array<juce::String, 5> presetSlotNames;

    juce::AudioProcessorValueTreeState parameterState;

    juce::ComboBox* lastTouchedIrBox; // factoryIrBox or customIrBox

private:
    std::atomic<int> ampModelIndex { 0 }; // used by selectAmpModel() only
    juce::CriticalSection ampModelSelectionLock; // held by selectAmpModel()
    std::atomic<int> ampModelSelectionCount { 0 }; // selections that handed a model over; read by tests

public:
    ImpulseResponseBank customImpulseResponses; // replaced whole by each scan
    juce::ComboBox factoryIrBox;
    juce::ComboBox customIrBox;

    // Processor user-interface state: the editor's view, kept here so that it
    // survives the editor.
    juce::String mainKnobParameterId { ID::ampGain };
    juce::String selectedButtonName { "gain" };
    bool programmaticSelection = false;
    bool bottomButtonRestorePending = true;
    bool presetButtonRestorePending = true;
    bool skipButtonRestore = true;
    bool irVisible = false;
    bool presetPanelVisible = false;
    int lastPresetSlot = 0; // 0 to 4
    int mainKnobIndex = 0; // 0 gain, 1 gate, 2 eq, 3 ir, 4 reverb
    std::atomic<bool> fadeInRequested { false }; // [audio]
    double uiScale = 0.75;

    std::unique_ptr<Service::PresetManager> presetManager;

private:
    // Blocks A (mono input), B (model output), C (fading-out model), which
    // the stages pass on. [audio-only]
    std::array<std::vector<double>, 3> workBuffers;

    int modelCount = 38;
    juce::String storedPresetPath;
    std::atomic<bool> irEnabled { false }; // [audio]

public:
    // dB: the 140, 400 and 5750 Hz bands; the editor writes these, never the bands. [audio]
    std::array<std::atomic<float>, 3> toneBandGains { { { 0.0f }, { 0.0f }, { 0.0f } } };

private:
    // At the meters' floor until the audio callback writes them, so that a
    // program without audio shows empty meters and dark clip lamps. [audio]
    std::atomic<float> inputLevelDb { SignalChainConstants::meterFloorDb };
    std::atomic<float> outputLevelDb { SignalChainConstants::meterFloorDb };

    // Found once; the audio callback and the message thread read the values
    // through them. [audio]
    const ParameterReferences parameters { parameterState };
    const BlockParameters::Defaults blockParameterDefaults { parameters };

    // The audio thread marks the end of a cross-fade here; the message thread
    // clears "amp smooth". [audio] mark only
    CrossfadeEnd crossfadeEnd { parameters.ampSmooth };

    // Runs the stages at chainSampleRate when the host's rate differs. [audio-only]
    dsp::RoundTripResampler chainRateConversion;

    // The stages of the audio path, in signal order; processSlice() runs them. [audio-only]
    InputStage inputStage { inputLevelDb };
    GateDetectionStage gateDetectionStage;
    AmpModelStage ampModelStage { pendingAmpModel, crossfadeEnd };
    GateGainStage gateGainStage { gateDetectionStage };
    CabinetStage cabinetStage { pendingImpulseResponse, irEnabled };
    ToneStage toneStage { toneBandGains };
    ReverbStage reverbStage;
    OutputGainStage outputGainStage;
    FadeInStage fadeInStage { fadeInRequested };
    OutputMeterStage outputMeterStage { outputLevelDb };
    BypassStage bypassStage;

    // Custom impulse responses of earlier scans that the audio thread may still
    // hold. The message thread keeps a reference to each until it is the only
    // one left, so the audio thread never frees an impulse response.
    std::vector<std::shared_ptr<dsp::ImpulseResponse>> retiredImpulseResponses;

public:
    // Moves the custom bank into retiredImpulseResponses and frees the retired
    // ones nothing else refers to. Message thread.
    void retireCustomImpulseResponses();

private:
    // Follows host changes of the parameters that only the editor would
    // otherwise bring to the audio path. Near the end, so that it stops early.
    ParameterFollower parameterFollower { *this, parameters };

    // Destroyed before nearly everything: its worker and its deliveries stop
    // before anything they touch goes.
    CustomIrScanner customIrScanner;

    // The state tree as the constructor left it; a restore or a preset puts
    // another tree in its place. Read by isAsConstructed() only.
    juce::ValueTree constructedState;

    // The longest slice of a host block: the block size that prepareToPlay()
    // announced, at most maxBlockSize. [audio-only]
    int sliceLength = maxBlockSize;

    // The properties that a save writes from the user-interface state, in
    // their order, and "firstLoad" = true when the tree has none.
    void writeUserInterfaceProperties (juce::ValueTree& tree) const;
    // The message thread's part of a restore: the custom folder rescan and
    // the lists (syncListsWithState()).
    void followRestoredState();
    // The message thread's part of a save made on another thread: the saved
    // properties written into the live tree.
    void followOffThreadSave();

    // True when the change handler that an open editor installs on box will
    // take a selection over: it changed since idBefore.
    static bool listHandlerTakesOver (const juce::ComboBox& box, int idBefore);

    // The live tree that the last save off the message thread saw.
    juce::ValueTree treeSavedOffMessageThread;

    // Last, so that they are destroyed first: a post that has not run yet
    // dies with them.
    PostedTask restoreFollowUp { [this] { followRestoredState(); } };
    PostedTask saveFollowUp { [this] { followOffThreadSave(); } };

    // A host block, bypassed or not.
    void processWithBypass (juce::AudioBuffer<float>& buffer, bool bypassed);
    // The chain on a part of a host block.
    void processChain (juce::AudioBuffer<float>& buffer, BlockParameters& blockParameters);
    // One slice of at most sliceLength frames of a host block.
    void processSlice (juce::AudioBuffer<float>& buffer, int startFrame, int numFrames, BlockParameters& blockParameters);

    // The one way for tests, benchmarks and the render tool to what the
    // processor keeps to itself (tests/support).
    friend struct ProcessorInternals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqAudioProcessor)
};
