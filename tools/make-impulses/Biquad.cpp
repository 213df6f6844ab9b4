/*
 * Builds second-order sections from a corner frequency and Q, plus a gain for the peak, and
 * filters one sample per call. Each factory turns the frequency into w0 = 2π·f/rate, derives alpha
 * and cos w0, and passes six raw coefficients to the constructor, which divides five of them by
 * a0. process keeps the last two inputs and outputs, so samples must arrive in order, and a new
 * section starts from silence.
 */
#include "Biquad.h"

#include <cmath>

namespace cabinet
{

namespace
{
constexpr double pi = 3.14159265358979323846;
}

Biquad::Biquad (double b0In, double b1In, double b2In, double a0, double a1In, double a2In)
    : b0 (b0In / a0), b1 (b1In / a0), b2 (b2In / a0), a1 (a1In / a0), a2 (a2In / a0)
{
}

// The three shapes are the usual audio-EQ cookbook ones (bilinear transform).
Biquad Biquad::lowPass (double frequencyHz, double q, double sampleRate)
{
    const double w0 = 2.0 * pi * frequencyHz / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double c = std::cos (w0);
    return Biquad ((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::highPass (double frequencyHz, double q, double sampleRate)
{
    const double w0 = 2.0 * pi * frequencyHz / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double c = std::cos (w0);
    return Biquad ((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::peaking (double frequencyHz, double q, double gainDb, double sampleRate)
{
    const double w0 = 2.0 * pi * frequencyHz / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double c = std::cos (w0);
    // The gain at the centre is a squared, so gainDb 6 gives a ≈ 1.41 and +6 dB there.
    const double a = std::pow (10.0, gainDb / 40.0);
    return Biquad (1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

double Biquad::process (double input)
{
    const double output = b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = output;
    return output;
}

} // namespace cabinet
