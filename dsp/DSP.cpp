#include "dsp/DSP.h"

namespace dsp
{

DSP::DSP() = default;

DSP::~DSP()
{
    delete[] mOutputPointers;
}

void DSP::sizeOutputs (size_t numChannels, size_t numFrames)
{
    const size_t currentChannels = outputs.size();
    const size_t currentFrames = currentChannels > 0 ? outputs[0].size() : 0;
    if (numChannels == currentChannels && numFrames == currentFrames)
        return;

    if (numChannels != currentChannels)
    {
        outputs.resize (numChannels);
        if (numChannels != outputPointerCount)
        {
            // Release first, so that at most one array ever exists.
            delete[] mOutputPointers;
            mOutputPointers = nullptr;
            outputPointerCount = 0;
            mOutputPointers = new double*[numChannels];
            outputPointerCount = numChannels;
        }
    }

    for (auto& channel : outputs)
        channel.resize (numFrames, 0.0);
}

void DSP::reserveFrames (size_t numChannels, size_t maxFrames)
{
    // Outputs only shrink in place, so sizing them once for the longest block is enough.
    sizeOutputs (numChannels, maxFrames);
}

double** DSP::outputPointerArray()
{
    for (size_t channel = 0; channel < outputs.size(); ++channel)
        mOutputPointers[channel] = outputs[channel].data();
    return mOutputPointers;
}

} // namespace dsp
