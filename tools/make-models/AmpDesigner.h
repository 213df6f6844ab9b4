#pragma once

#include "AmpVoicing.h"
#include "WaveNetWeights.h"

namespace ampdesign
{

// Chooses the weights of one factory model by design (nothing is trained):
//
// Stack 1, the first bassCutLayers layers (dilations 1, 2, 4 …), near linear:
//   the input and a 127- or 255-tap triangular low-pass of it, aligned; their
//   difference, weighted by the bass cut, is the input with its lows cut, so
//   the bass does not mud up the distortion. The direct path is smoothed by
//   the first inputSmoothing layers (the Miller capacitance), the later passes
//   growing with the gain setting.
// Stack 1, the next layer: the first gain stage, two tanh channels with
//   per-channel drive and bias (asymmetric, so even harmonics), its DC at rest
//   removed by the output bias.
// Stack 2, layers 1-5, near linear: the tone stack. Three aligned bands of the
//   first stage's output (lows through a 63-tap triangle, mids as a 31-tap
//   minus a 63-tap triangle, highs as a smoothed copy minus a 31-tap one),
//   weighted by bass, mid and treble levels: the treble cut between the stages.
// Stack 2, layer 6: the second gain stage on the tone stack's output.
// Stack 2, layer 7: the power stage, four tanh channels of milder drive whose
//   activations alone feed the final head; the head weights scale them to the
//   output level, the head bias removes their DC at rest.
//
// The network runs at the host rate, so every tanh is kept where its argument
// moves slowly from sample to sample: what it makes above half the rate
// folds back as aliasing.
//
// A near-linear layer scales its input by a small epsilon into tanh and back
// up by 1/epsilon in the output mix: a 3-tap FIR with an error far below the
// distortion of the gain stages. All other layers, channels and both stacks'
// other head weights stay zero.
//
// gainSetting runs from 1.0 to 10.0; outputGain scales the final head (and so
// the whole output) linearly.
WaveNetWeights designAmp (const AmpVoicing& voicing, double gainSetting, double outputGain);

} // namespace ampdesign
