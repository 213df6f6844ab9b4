#pragma once

#include "dsp/CrossfadeLowpass.h"
#include "neural/DSP.h"
#include "processor/CrossfadeEnd.h"
#include "processor/PendingSlot.h"
#include "processor/stages/AudioSlice.h"

#include <memory>

// The amp model: takes over a model handed to the pending slot, runs the
// active model on the model input into block B and, while "amp smooth" is
// set, cross-fades from the previous model's output to the new one's. Without
// an active model block B carries the model input unchanged. Audio thread,
// after prepare(); the message thread only puts models into the slot.
class AmpModelStage
{
public:
    // Both outlive the stage.
    AmpModelStage (PendingSlot<neural::DSP>& pendingAmpModel, CrossfadeEnd& crossfadeEnd);

    void prepare (double sampleRate, int maxBlockSize);
    void process (AudioSlice& slice);

    // [audio-only] once the processor runs; the processor names them for its
    // constructor and the tests.
    std::shared_ptr<neural::DSP> activeAmpModel;
    std::shared_ptr<neural::DSP> previousAmpModel;
    unsigned int crossfadePosition = 0; // samples of the running fade
    unsigned int crossfadeLength = 0;
    dsp::CrossfadeLowpass crossfadeLowpass;

private:
    void crossfade (AudioSlice& slice);

    PendingSlot<neural::DSP>& pendingAmpModel;
    CrossfadeEnd& crossfadeEnd;
};
