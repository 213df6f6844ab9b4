#pragma once

// The numbers of the audio path, in one place. Each keeps the type that the
// chain computes with, since the rounding of its lengths depends on it.
namespace SignalChainConstants
{
// The rate the amp models, the cabinets, the gate, the fixed bands and the
// reverb were made for. At any other host rate the chain runs at this one
// behind a pair of rate converters.
inline constexpr double chainSampleRate = 48000.0;

// Longest slice of a host block that the stages take: the size of the work
// blocks. A longer host block runs as several slices.
inline constexpr int maxBlockSize = 8192;
// Frames the convolver takes per call: its buffers are sized for this, not
// for the longest slice, so that a response holds little beyond its taps.
inline constexpr int impulseResponseBlockSize = 1024;

// Ramps and lengths in seconds; each becomes a count of samples at the host rate.
// The input, output and 400 Hz gains ramp over floor (rate × 0.2f) steps: a
// float, so 0.20000000298023224 s.
inline constexpr float gainRampSeconds = 0.2f;
inline constexpr double meterFallSeconds = 0.5;
inline constexpr double crossfadeSeconds = 0.2;
inline constexpr double fadeInSeconds = 0.5;
// The reverb's wet signal is read this long after it was written.
inline constexpr double reverbPreDelaySeconds = 0.035;
// The wet level follows "reverb" over this ramp.
inline constexpr double reverbRampSeconds = 0.05;
// A switch of cabinet, or of the cabinet on or off, cross-fades over this.
inline constexpr double cabinetCrossfadeSeconds = 0.03;
// The old sound fades out over this before a preset's fade-in.
inline constexpr double presetFadeOutSeconds = 0.01;
// Bypass on and off cross-fade over this.
inline constexpr double bypassCrossfadeSeconds = 0.015;

// π × 3000 Hz: the cross-fade low-pass corner, t = tan (this / rate).
inline constexpr double crossfadeLowpassPiTimesCornerHz = 9424.77796076938;

// Of the gate's 0.1 dB steps, -100 and -99.9 (whose float lies just below
// -99.9) leave it off.
inline constexpr double gateOffBelowDb = -99.9;
inline constexpr double gateTimeSeconds = 0.01;
inline constexpr double gateRatio = 0.1;
inline constexpr double gateOpenSeconds = 0.005;
inline constexpr double gateHoldSeconds = 0.0;
inline constexpr double gateCloseSeconds = 0.01;
// The gate was voiced at this rate and always runs with it, whatever the host's.
inline constexpr double gateSampleRate = 48000.0;

// "input gain" is a power ratio, factor 10^(dB / 10); "output gain" an
// amplitude one, factor 10^((dB - 3.5) / 20), the offset levelling the chain.
inline constexpr float inputGainDbPerDecade = 10.0f;
inline constexpr float outputGainDbPerDecade = 20.0f;
inline constexpr float outputGainOffsetDb = 3.5f;

// The reverb's wet level: "reverb" × 3.0 / 1.6666666666667, in double.
inline constexpr double reverbWetScale = 3.0;
inline constexpr double reverbWetDivisor = 1.6666666666667;
// The reverb as it is built; its wet level follows "reverb" per slice.
inline constexpr float reverbWidth = 1.0f;
inline constexpr float reverbInitialWet = 0.0f;
inline constexpr float reverbDamping = 0.55f;
inline constexpr float reverbRoomSize = 0.9f;

// The peaking bands are tuned for this rate when built; prepareToPlay()
// retunes only the tone bands.
inline constexpr float bandTuningRate = 48000.0f;
inline constexpr float toneBandCentresHz[3] = { 140.0f, 400.0f, 5750.0f };
inline constexpr float fixedBandCentresHz[3] = { 120.0f, 200.0f, 116.0f };
inline constexpr float fixedBandGainsDb[3] = { 2.56f, -0.4f, 0.67f };

// What a meter reads for silence, and its lowest value.
inline constexpr float meterFloorDb = -100.0f;
} // namespace SignalChainConstants
