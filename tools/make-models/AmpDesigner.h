#pragma once

#include "AmpVoicing.h"
#include "WaveNetWeights.h"

namespace ampdesign
{

// Chooses the weights of one factory model by design (nothing is trained).
// Every filter is causal and minimum phase, as a real amplifier's coupling
// capacitors and tone stack are: a click comes out within a few samples.
//
// Stack 1, layers 1-8 (dilations 1 … 128), near linear: the prefilter's states (a chain, see
//   StateChain.h): the lows taken down to a floor (a second-order shelf, so
//   the bass does not mud up the distortion), then a first-order treble cut
//   (the Miller capacitance, growing with the gain). The same states hold the
//   prefilter's output of the last seven frames.
// Stack 1, layer 9 (dilation 256): the first gain stage, two tanh channels with their own
//   drive and bias (asymmetric, so even harmonics, balanced so that a fully
//   saturated stage adds no DC), run once on each of the last eight frames and
//   mixed by a binomial smoother: the treble cut between the stages.
// Stack 1, layer 10 (dilation 512): the second gain stage on the smoothed first one.
// Stack 2, layers 1-9, near linear: the output filter's states, fed by the
//   second stage: the tone stack (a peak or dip in the mids, a treble shelf),
//   a second-order treble roll-off and the output transformer's low cut,
//   which passes no DC. Layer 10 adds the chain's last term and emits the
//   output through the one z row that feeds the final head.
//
// The network runs at the host rate, so what a tanh makes above half the rate
// folds back as aliasing: the treble cuts ahead of each stage and after the
// last one keep it down.
//
// A near-linear layer scales its input into tanh's linear range and back out
// by the output mix: an error far below the distortion of the gain stages.
// All other layers, channels and head weights stay zero.
//
// gainSetting runs from 1.0 to 10.0; outputGain scales the final head (and so
// the whole output) linearly.
WaveNetWeights designAmp (const AmpVoicing& voicing, double gainSetting, double outputGain);

} // namespace ampdesign
