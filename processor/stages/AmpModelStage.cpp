#include "processor/stages/AmpModelStage.h"

#include "processor/SignalChainConstants.h"

#include <algorithm>

void AmpModelStage::prepare (double sampleRate, int)
{
    crossfadeLength = (unsigned int) (sampleRate * SignalChainConstants::crossfadeSeconds);
    crossfadeLowpass.prepare (SignalChainConstants::crossfadeLowpassPiTimesCornerHz, sampleRate);
}

void AmpModelStage::play (std::shared_ptr<neural::DSP> model, bool withCrossfade)
{
    if (model != activeAmpModel)
        switchTo (std::move (model), withCrossfade);
}

void AmpModelStage::switchTo (std::shared_ptr<neural::DSP> model, bool withCrossfade)
{
    // The bank keeps every model, so replacing the active one never frees it
    // here. A new model during a fade replaces the active one and the fade
    // goes on from where it is.
    activeAmpModel = std::move (model);
    if (withCrossfade)
        crossfading = true;
    else if (! crossfading)
        previousAmpModel = activeAmpModel;
}

void AmpModelStage::process (AudioSlice& slice)
{
    if (activeAmpModel == nullptr)
    {
        std::copy (slice.modelInput, slice.modelInput + slice.numFrames, slice.modelOutput);
        return;
    }

    activeAmpModel->processSamples (slice.modelInput, slice.modelOutput, slice.numFrames);
    activeAmpModel->advance (slice.numFrames);

    if (crossfading)
        crossfade (slice);
    slice.parameters.ampSmooth = crossfading;
}

void AmpModelStage::crossfade (AudioSlice& slice)
{
    const auto numFrames = slice.numFrames;
    auto* modelOutput = slice.modelOutput;
    auto* fadingOutput = slice.fadingOutput;

    // The block starts with the low-passed output of the previous model and
    // ends with the plain output of the new one; without a previous model
    // the fade starts from silence. A fade from a model into itself (chosen
    // away and back before the audio took the other, or back to the one
    // fading out) must not run it twice per block, which would corrupt its
    // history: it fades against its own output, and ends at once when
    // nothing has been faded yet.
    const bool fadingIntoItself = previousAmpModel == activeAmpModel;
    if (fadingIntoItself)
    {
        std::copy (modelOutput, modelOutput + numFrames, fadingOutput);
    }
    else if (previousAmpModel != nullptr)
    {
        previousAmpModel->processSamples (slice.modelInput, fadingOutput, numFrames);
        previousAmpModel->advance (numFrames);
    }
    else
    {
        std::fill (fadingOutput, fadingOutput + numFrames, 0.0);
    }

    const auto endCrossfade = [&] {
        crossfadeLowpass.reset();
        crossfading = false;
        previousAmpModel = activeAmpModel;
        crossfadePosition = 0;
    };

    // A position already at the length (no prepareToPlay() yet, or a shorter
    // fade after a rate change) ends the fade before any sample is mixed.
    if (crossfadePosition >= crossfadeLength || (fadingIntoItself && crossfadePosition == 0))
    {
        endCrossfade();
        return;
    }

    // The low-pass starts settled on the signal it takes over, as if it had
    // always run on it: the fade begins without a drop.
    if (crossfadePosition == 0)
        crossfadeLowpass.settleOn ((float) fadingOutput[0]);

    for (int frame = 0; frame < numFrames; ++frame)
    {
        const auto newShare = (float) crossfadePosition / (float) crossfadeLength;
        const auto oldShare = 1.0f - newShare;
        const auto mix = (float) (oldShare * fadingOutput[frame] + newShare * modelOutput[frame]);
        const auto filtered = crossfadeLowpass.process (mix);
        modelOutput[frame] = oldShare * filtered + newShare * mix;

        if (++crossfadePosition >= crossfadeLength)
        {
            endCrossfade();
            break;
        }
    }
}
