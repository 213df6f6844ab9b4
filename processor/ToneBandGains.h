#pragma once

#include <array>
#include <atomic>

// The gains in dB of the three tone bands (140, 400 and 5750 Hz) that the
// audio callback reads once per block. The large knob and an applied preset
// map "thickness" and "presence" onto them by different formulas; both are
// kept here so that every caller that stands in for one of them (the editor,
// a host change, a restored state) computes the same values.
namespace ToneBandGains
{
using Gains = std::array<std::atomic<float>, 3>;

// The large knob editing "thickness": the 140 and 400 Hz bands, computed in double.
inline void setFromThicknessKnob (Gains& gains, double thickness)
{
    gains[0].store (static_cast<float> (thickness * 1.3333333333333333));
    gains[1].store (static_cast<float> (thickness * 0.1092 - 2.655));
}

// The large knob editing "presence": the 5750 Hz band, computed in double.
inline void setFromPresenceKnob (Gains& gains, double presence)
{
    gains[2].store (static_cast<float> (presence * 1.1625 + 1.675));
}

// After a preset has been applied through the preset strip.
inline void setFromPreset (Gains& gains, float thickness, float presence)
{
    gains[0].store (thickness);
    gains[1].store (2.0f * thickness);
    gains[2].store (2.0f * presence);
}
} // namespace ToneBandGains
