#pragma once

#include <vector>

namespace ampdesign
{

using Matrix = std::vector<std::vector<double>>;

// A causal linear filter with finitely many states, in the form
//   state[t] = a state[t-1] + b in[t],  out[t] = c . state[t] + d in[t],
// so that state[t] is the sum over n of a^n b in[t-n]. The networks build
// every filter this way: a chain of layers with dilations 1, 2, 4 … 2^(L-1)
// that each add a^d state[t-d] to the state sums exactly the first 2^L terms.
struct StateSpaceFilter
{
    Matrix a; // [order][order]
    std::vector<double> b; // [order]
    std::vector<double> c; // [order]
    double d = 1.0;

    int order() const { return static_cast<int> (b.size()); }
};

Matrix identityMatrix (int size);
Matrix multiply (const Matrix& left, const Matrix& right);
// matrix^exponent, by squaring.
Matrix power (const Matrix& matrix, long exponent);
std::vector<double> multiply (const Matrix& matrix, const std::vector<double>& vector);

// The analogue section (n0 s^2 + n1 s + n2) / (d0 s^2 + d1 s + d2), s in
// units of 2 pi cornerHz, by the bilinear transform matched at cornerHz
// (48 kHz): stable and minimum phase when the analogue one is. d0 = n0 = 0
// gives a first-order section. The states are the real and imaginary parts of
// sum of p^n in[t-n] for each pole p, scaled by 1 - p, which keeps each within
// a few times the input whatever the filter's gain; two real poles may not
// coincide.
StateSpaceFilter analogueSection (const double (&numerator)[3], const double (&denominator)[3], double cornerHz);
// Prototypes, unity gain in the pass band.
StateSpaceFilter lowPass (double cornerHz); // first order
StateSpaceFilter highPass (double cornerHz); // first order
StateSpaceFilter lowPass (double cornerHz, double quality); // second order, quality above 0.5
// first, then second.
StateSpaceFilter cascade (const StateSpaceFilter& first, const StateSpaceFilter& second);

// The filter's response to a unit impulse, as the chain of 2^layers terms
// realises it, the first length samples.
std::vector<double> impulseResponse (const StateSpaceFilter& filter, int layers, int length);

// The same filter with its direct term moved so that the chain of 2^layers
// terms has exactly the exact filter's gain at DC: what the chain leaves off
// is a tail of the slowest pole, and at DC it would show most.
StateSpaceFilter withExactDcGain (const StateSpaceFilter& filter, int layers);

// For each state, the sum of the magnitudes of its response to a unit
// impulse over 2^layers samples: a bound on the state for inputs within +-1.
std::vector<double> stateBounds (const StateSpaceFilter& filter, int layers);

} // namespace ampdesign
