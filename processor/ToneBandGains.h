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

// The 140 and 400 Hz bands from "thickness".
inline void setFromThickness (Gains& gains, float thickness)
{
    gains[0].store (thickness);
    gains[1].store (2.0f * thickness);
}

// The 5750 Hz band from "presence".
inline void setFromPresence (Gains& gains, float presence)
{
    gains[2].store (2.0f * presence);
}

// All three bands.
inline void setFromTone (Gains& gains, float thickness, float presence)
{
    setFromThickness (gains, thickness);
    setFromPresence (gains, presence);
}
} // namespace ToneBandGains
