#pragma once

#include <array>
#include <atomic>

// The gains in dB of the three tone bands (140, 400 and 5750 Hz) that the
// audio callback reads once per block, and the one mapping of "thickness" and
// "presence" onto them. Every route that sets them uses it: the large knob, a
// host's change, an applied preset and a restored state. So a session sounds
// the same after it is reopened as while it was played, and a knob turned
// after a preset moves on from where the preset left the bands.
//
// The mapping is the one every factory preset and every stored session was
// made with: 140 Hz = thickness, 400 Hz = 2 × thickness, 5750 Hz = 2 × presence.
namespace ToneBandGains
{
using Gains = std::array<std::atomic<float>, 3>;

// The parameters that set tone bands.
enum class Control
{
    thickness, // the 140 and 400 Hz bands
    presence, // the 5750 Hz band
};

// The bands that control sets, from its parameter's value.
inline void set (Gains& gains, Control control, float value)
{
    switch (control)
    {
        case Control::thickness:
            gains[0].store (value);
            gains[1].store (2.0f * value);
            return;
        case Control::presence:
            gains[2].store (2.0f * value);
            return;
    }
}
} // namespace ToneBandGains
