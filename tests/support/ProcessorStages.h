#pragma once

#include "processor/EqAudioProcessor.h"

// The one way a test or a benchmark reaches the stages of a processor's audio
// path, which the processor keeps to itself. [audio-only]: only while no audio
// callback runs.
struct ProcessorStages
{
    static AmpModelStage& ampModel (EqAudioProcessor& processor) { return processor.ampModelStage; }
    static CabinetStage& cabinet (EqAudioProcessor& processor) { return processor.cabinetStage; }
    static ToneStage& tone (EqAudioProcessor& processor) { return processor.toneStage; }
    static ReverbStage& reverb (EqAudioProcessor& processor) { return processor.reverbStage; }
    static FadeInStage& fadeIn (EqAudioProcessor& processor) { return processor.fadeInStage; }
};
