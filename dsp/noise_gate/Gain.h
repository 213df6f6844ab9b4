#pragma once

#include <vector>

#include "dsp/DSP.h"

namespace dsp::noise_gate
{

class Trigger;

// The noise gate's gain stage: applies the gain reduction that its Trigger
// computed on one signal to another signal.
//
// Attach it to a Trigger once, then call it after every Trigger call with the
// same channel and frame counts. A reduction of r dB scales a sample by
// 10^(r / 10). One thread at a time; a block of a size already seen allocates
// nothing.
class Gain : public DSP
{
public:
    Gain();
    ~Gain() override;

    // Throws std::runtime_error, before writing any output, when the shape of
    // the Trigger's last block differs from (numChannels, numFrames).
    double** processFrames (double** inputs, size_t numChannels, size_t numFrames) override;

    // Also makes room for the Trigger's reductions of blocks up to maxFrames.
    void reserveFrames (size_t numChannels, size_t maxFrames) override;

private:
    friend class Trigger;

    // Per channel, per frame: the attached Trigger's reduction in dB, copied
    // at its last call.
    std::vector<std::vector<double>> reductionDb;
};

} // namespace dsp::noise_gate
