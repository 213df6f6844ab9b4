#pragma once

namespace dsp::noise_gate
{

// What a gate channel is doing.
enum class GatePhase : int
{
    Ramping = 0, // the reduction moves toward its target
    HeldOpen = 1, // no reduction; the hold timer runs
};

} // namespace dsp::noise_gate
