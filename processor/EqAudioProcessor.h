#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/ImpulseResponse.h"
#include "dsp/PeakingBand.h"
#include "dsp/RoundTripResampler.h"
#include "neural/DSP.h"
#include "processor/BlockParameters.h"
#include "processor/CustomIrScanner.h"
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

    // Records in ampModelIndex the bank entry that "is amp 1" and "amp gain"
    // name, for the editor. The sound does not wait for it: the audio thread
    // takes the model the parameters name from the bank in every slice and
    // cross-fades to it. Any thread but the audio thread.
    void selectAmpModel();

    // The bank entry of amp 1 or 2 at ampGain in a bank of bankSize models:
    // (amp - 1) × bankSize / 2 + (ampGain - 1) × 2, truncated, kept inside the
    // amp's half of the bank. The one mapping, for the audio thread and the
    // editor alike.
    static int ampModelIndexFor (bool isAmp1, double ampGain, int bankSize) noexcept;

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
    // at once: the folder is listed on a worker thread. When the list is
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
    // The message-thread half of a scan: the files, the list items and an
    // empty bank entry for each.
    void installCustomIrBank (CustomIrBank&& bank);
    // One custom response from its file at 48000 Hz, ready for the audio
    // thread. Any thread.
    static std::shared_ptr<dsp::ImpulseResponse> buildCustomImpulseResponse (const juce::File& file);
    // The response of custom item id (1-based), built from its file when it
    // is first asked for; null for "Off", no selection or an id past the
    // list. Only the few asked for last stay built. Message thread.
    std::shared_ptr<dsp::ImpulseResponse> customImpulseResponse (int id);
    // The file of custom item id; no file for "Off" or an id past the list.
    juce::File customImpulseResponseFile (int id) const;
    // itemResponse() for the factory list, customImpulseResponse() for the
    // custom one. Message thread.
    std::shared_ptr<dsp::ImpulseResponse> listItemResponse (const juce::ComboBox& box, int id);
    // Re-selects an impulse response from a preset's "irOption" and
    // "customIROption", with an asynchronous change notification. A custom
    // one is the file that "customIR" names, wherever the rescanned folder
    // now lists it: it plays at once, and is selected once the folder has
    // been rescanned.
    void restoreIrSelection (int irOption, int customIROption);

    // The custom cabinet of the state, as a custom id stored beside "customIR"
    // ("lastIR" - 19 in a host state, "customIROption" in a preset) names it.
    struct CustomIrChoice
    {
        enum class Kind
        {
            nothing, // no item was selected
            off, // the list's "Off", or a factory response was chosen after it
            file, // the file "customIR" names
            missing, // that file no longer exists: no cabinet
        };
        Kind kind = Kind::nothing;
        juce::File file;
    };
    // listedFiles: how many files the folder lists now, -1 when unknown
    // (then the folder is counted if a state of an older version needs it).
    // Any thread (holding stateLock).
    CustomIrChoice customIrChoiceOfState (int storedCustomId, int listedFiles) const;
    // "(missing) " and the file's name without extension.
    static juce::String missingCustomIrText (const juce::File& file);
    // The custom part of a restore, before it returns: the chosen file is read
    // and handed over now, the folder is rescanned later. Any thread (holding
    // stateLock).
    void handOverCustomImpulseResponseOfState();
    // Selects the custom item that the state names in the rescanned list, or
    // shows the missing file's name in it, with the stage off. Message thread.
    void selectCustomImpulseResponseOfState (int storedCustomId);

    // Selects factory id in factoryIrBox with an asynchronous notification, as
    // the large knob does while it edits "ir selection". When the list has a
    // change handler (an open editor's) and the selection changed, that handler
    // takes the impulse response over; otherwise this does what the handler
    // would: hands it over, sets the custom list to "Off" and records the
    // selection in "lastIR" and "lastTouchedDropdown".
    void selectFactoryImpulseResponse (int id);

    // The one hand-over of an impulse response to the audio thread for what
    // the state names beyond "ir selection" (cabinets 17 and 18, "Off", a
    // custom file), from the lists, a preset and a restore. Hands response over
    // and switches the stage on; a null response switches the stage off and
    // leaves the slot as it is, or, with withdrawUntaken, also takes back what
    // the audio thread has not taken yet. What the audio thread had not taken
    // yet is released here.
    //
    // The choice stands on the audio path for as long as "ir selection" keeps
    // the value it has now; a later change of the parameter, a host's, selects
    // the factory cabinet it names. So whoever writes "ir selection" with a
    // choice writes it first. Any thread but the audio thread (holding stateLock).
    void handOverImpulseResponse (std::shared_ptr<dsp::ImpulseResponse> response, bool withdrawUntaken = false);

    using ImpulseResponseBank = std::vector<std::shared_ptr<dsp::ImpulseResponse>>;
    // The response of list item id (1-based) of bank; null for "Off", no
    // selection or an id past the bank.
    static std::shared_ptr<dsp::ImpulseResponse> itemResponse (const ImpulseResponseBank& bank, int id);

    //==============================================================================
    // Keeping the audio path in line with the state (message thread).

    // The audio thread follows "is amp 1", "amp gain", "thickness",
    // "presence" and "ir selection" by itself. What it cannot read from the
    // parameters is the impulse response that "lastIR" names beyond them
    // (cabinets 17 and 18, "Off", a custom file): the item that "lastIR" names
    // in the two lists, with the stage on or off as that item says, is handed
    // over as the preset strip does after a preset. The editor's records
    // (ampModelIndex, toneBandGains) are kept in line too. With an editor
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
    // stateLock). For a custom item the stage stays off until the lists have
    // the rescanned bank.
    void handOverImpulseResponseOfState();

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
    PendingSlot<dsp::ImpulseResponse> pendingImpulseResponse; // [audio] hand-over slot

public:
    std::array<juce::String, 5> presetSlotNames;

    juce::AudioProcessorValueTreeState parameterState;

    juce::ComboBox* lastTouchedIrBox; // factoryIrBox or customIrBox

private:
    std::atomic<int> ampModelIndex { 0 }; // written by selectAmpModel() only

public:
    ImpulseResponseBank customImpulseResponses; // replaced whole by each scan; built on demand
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

    // The last hand-over of an impulse response: the stage on or off, the
    // value of "ir selection" it came with, and a count that tells the audio
    // thread a new one is there (written last). [audio]
    std::atomic<bool> irEnabled { false };
    std::atomic<int> irSelectionOfHandOver { 0 };
    std::atomic<unsigned int> handOverCount { 0 };
    // True once a change of "ir selection" has chosen the cabinet, until the
    // next hand-over. A save records that cabinet in "lastIR"; a state without
    // "lastIR" plays what "ir selection" names anyway. [audio]
    std::atomic<bool> cabinetFollowsParameter { false };

public:
    // dB: the 140, 400 and 5750 Hz bands as the editor last set them, for its
    // own view; the audio path takes its gains from "thickness" and "presence".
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

    // The tone band gains of the slice, from "thickness" and "presence". [audio-only]
    std::array<std::atomic<float>, 3> toneBandGainsOfSlice { { { 0.0f }, { 0.0f }, { 0.0f } } };

    // The bank entry playing; -1 before the first slice, which takes the
    // entry the parameters name without a cross-fade. [audio-only]
    int playingModelIndex = -1;

    // What the audio thread last made of "ir selection" and the hand-overs. [audio-only]
    struct CabinetFollowing
    {
        unsigned int handOversSeen = 0;
        int irSelectionSeen = -1; // -1: none yet, so the first slice selects
        bool handOverStands = false;
        // The hand-over came before the value of "ir selection" it goes with.
        bool waitsForItsValue = false;
        int valueOfHandOver = 0;
    } cabinetFollowing;

    // Runs the stages at chainSampleRate when the host's rate differs. [audio-only]
    dsp::RoundTripResampler chainRateConversion;
    // The host's timeline, where it gives one: the position the next block
    // should start at, and the last one given; -1 until the chain has played
    // since prepareChain(). [audio-only]
    juce::int64 expectedTimelinePosition = -1;
    juce::int64 lastTimelinePosition = -1;

    // The stages of the audio path, in signal order; processSlice() runs them. [audio-only]
    InputStage inputStage { inputLevelDb };
    GateDetectionStage gateDetectionStage;
    AmpModelStage ampModelStage;
    GateGainStage gateGainStage { gateDetectionStage };
    CabinetStage cabinetStage;
    ToneStage toneStage { toneBandGainsOfSlice };
    ReverbStage reverbStage;
    OutputGainStage outputGainStage;
    FadeInStage fadeInStage { fadeInRequested };
    OutputMeterStage outputMeterStage { outputLevelDb };
    BypassStage bypassStage;

    // Custom impulse responses of earlier scans that the audio thread may still
    // hold. The message thread keeps a reference to each until it is the only
    // one left, so the audio thread never frees an impulse response.
    std::vector<std::shared_ptr<dsp::ImpulseResponse>> retiredImpulseResponses;

    juce::Array<juce::File> customImpulseResponseFiles; // the file of each custom item, in list order
    // Custom ids whose responses are built, the one asked for last at the end.
    std::vector<int> builtCustomIds;
    // A restore's custom response, read before the folder is rescanned; the
    // rescanned bank takes it as its file's entry. Holding stateLock.
    struct RestoredCustomResponse
    {
        juce::File file;
        std::shared_ptr<dsp::ImpulseResponse> response;
    } restoredCustomResponse;
    // Keeps response in retiredImpulseResponses until the audio thread lets
    // go, and frees the retired ones nothing else refers to. Holding stateLock.
    void retireImpulseResponse (std::shared_ptr<dsp::ImpulseResponse> response);

public:
    // Moves the custom bank into retiredImpulseResponses and frees the retired
    // ones nothing else refers to. Message thread.
    void retireCustomImpulseResponses();

private:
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

    // prepareToPlay()'s set-up of the chain, under the callback lock; answers
    // the latency to report.
    int prepareChain (double sampleRate, int maximumExpectedSamplesPerBlock);

    // A host block, bypassed or not.
    void processWithBypass (juce::AudioBuffer<float>& buffer, bool bypassed);
    // Ties the converters' phase to the host's timeline at a start or a locate.
    void followTimeline (int numFrames);
    // The chain on a part of a host block.
    void processChain (juce::AudioBuffer<float>& buffer);
    // One slice of at most sliceLength frames of a host block.
    void processSlice (juce::AudioBuffer<float>& buffer, int startFrame, int numFrames, BlockParameters& blockParameters);
    // What the parameters of a slice name, brought to the stages before the slice runs.
    void followParameters (const BlockParameters& blockParameters);
    void followCabinetChoice (int irSelection);
    // "amp smooth" reads as on while the amp model stage cross-fades.
    void publishCrossfade();

    // The one way for tests, benchmarks and the render tool to what the
    // processor keeps to itself (tests/support).
    friend struct ProcessorInternals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqAudioProcessor)
};
