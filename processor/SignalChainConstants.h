#pragma once

// The numbers of the audio path, in one place.
namespace SignalChainConstants
{
// Longest slice of a host block that the stages take: the size of the work
// blocks. A longer host block runs as several slices.
inline constexpr int maxBlockSize = 8192;
// Frames the convolver takes per call: its buffers are sized for this, not
// for the longest slice, so that a response holds little beyond its taps.
inline constexpr int impulseResponseBlockSize = 1024;
} // namespace SignalChainConstants
