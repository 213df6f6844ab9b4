#pragma once

#include "dsp/CrossfadeLowpass.h"
#include "neural/DSP.h"
#include "processor/stages/AudioSlice.h"

#include <memory>

// The amp model: runs the active model on the model input into block B and,
// while a cross-fade runs, fades from the previous model's output to the new
// one's. Without an active model block B carries the model input unchanged.
// Audio thread, after prepare(): the processor tells it in each slice which
// model the parameters name.
class AmpModelStage
{
public:
    void prepare (double sampleRate, int maxBlockSize);

    // The model to play from this slice on. A model other than the active one
    // is cross-faded to when withCrossfade, else taken at once. Never frees a
    // model: the processor's bank holds every one.
    void play (std::shared_ptr<neural::DSP> model, bool withCrossfade);

    void process (AudioSlice& slice);

    bool isCrossfading() const noexcept { return crossfading; }

    // [audio-only] once the processor runs; the processor names them for its
    // constructor and the tests.
    std::shared_ptr<neural::DSP> activeAmpModel;
    std::shared_ptr<neural::DSP> previousAmpModel;
    unsigned int crossfadePosition = 0; // samples of the running fade
    unsigned int crossfadeLength = 0;
    dsp::CrossfadeLowpass crossfadeLowpass;

private:
    // The one point where the stage changes its model.
    void switchTo (std::shared_ptr<neural::DSP> model, bool withCrossfade);
    void crossfade (AudioSlice& slice);

    bool crossfading = false;
};
