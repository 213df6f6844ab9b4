#pragma once

#include "AmpVoicing.h"
#include "WaveNetWeights.h"

namespace ampdesign
{

// Chooses the weights of one factory model by design (nothing is trained):
//
// Stack 1, layers 1-5 (dilations 1-16), near linear: a delayed copy of the
//   input and a 63-tap triangular low-pass of it; their difference, weighted by
//   bassCut, is the input with its lows cut, so the bass does not mud up the
//   distortion.
// Stack 1, layer 6: the first gain stage, two tanh channels with per-channel
//   drive and bias (asymmetric, so even harmonics), its DC at rest removed by
//   the output bias. Layer 7: the second gain stage on the first one's output.
// Stack 2, layers 1-5, near linear: the tone stack. Three aligned bands of the
//   preamp signal (lows through the same 63-tap triangle, mids as a 31-tap
//   minus a 63-tap triangle, highs as a 7- or 15-tap minus a 31-tap one),
//   weighted by bass, mid and treble levels.
// Stack 2, layer 6: the power stage, four tanh channels of milder drive whose
//   activations alone feed the final head; the head weights scale them to the
//   output level, the head bias removes their DC at rest.
//
// A near-linear layer scales its input by a small epsilon into tanh and back
// up by 1/epsilon in the output mix: a 3-tap FIR with an error far below the
// distortion of the gain stages. All other layers, channels and both stacks'
// other head weights stay zero.
//
// gainSetting runs from 1.0 to 10.0; outputGain scales the final head (and so
// the whole output) linearly.
WaveNetWeights designAmp(const AmpVoicing& voicing, double gainSetting, double outputGain);

} // namespace ampdesign
