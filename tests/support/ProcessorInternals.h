#pragma once

#include "processor/EqAudioProcessor.h"

// The one way a test, a benchmark or the render tool reaches what a processor
// keeps to itself: the stages of its audio path, the hand-over slots and the
// audio thread's own state. Touch [audio] members only while no audio
// callback runs.
struct ProcessorInternals
{
    static AmpModelStage& ampModel (EqAudioProcessor& processor) { return processor.ampModelStage; }
    static CabinetStage& cabinet (EqAudioProcessor& processor) { return processor.cabinetStage; }
    static ToneStage& tone (EqAudioProcessor& processor) { return processor.toneStage; }
    static ReverbStage& reverb (EqAudioProcessor& processor) { return processor.reverbStage; }
    static FadeInStage& fadeIn (EqAudioProcessor& processor) { return processor.fadeInStage; }

    static std::vector<std::shared_ptr<neural::DSP>>& ampModels (EqAudioProcessor& processor) { return processor.ampModels; }
    static PendingSlot<dsp::ImpulseResponse>& pendingImpulseResponse (EqAudioProcessor& processor)
    {
        return processor.pendingImpulseResponse;
    }
    static std::atomic<int>& ampModelIndex (EqAudioProcessor& processor) { return processor.ampModelIndex; }
    static int playingModelIndex (EqAudioProcessor& processor) { return processor.playingModelIndex; }
    static std::atomic<bool>& cabinetFollowsParameter (EqAudioProcessor& processor) { return processor.cabinetFollowsParameter; }
    static std::array<std::vector<double>, 3>& workBuffers (EqAudioProcessor& processor) { return processor.workBuffers; }
    static int& modelCount (EqAudioProcessor& processor) { return processor.modelCount; }
    static juce::String& storedPresetPath (EqAudioProcessor& processor) { return processor.storedPresetPath; }
    static std::atomic<bool>& irEnabled (EqAudioProcessor& processor) { return processor.irEnabled; }
    static std::atomic<float>& inputLevelDb (EqAudioProcessor& processor) { return processor.inputLevelDb; }
    static std::atomic<float>& outputLevelDb (EqAudioProcessor& processor) { return processor.outputLevelDb; }
    static std::vector<std::shared_ptr<dsp::ImpulseResponse>>& retiredImpulseResponses (EqAudioProcessor& processor)
    {
        return processor.retiredImpulseResponses;
    }
};
