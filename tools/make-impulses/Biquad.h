#pragma once

namespace cabinet
{

// One second-order section in direct form I, coefficients normalised by a0.
// Computed in double: the generator's output must not depend on float rounding.
class Biquad
{
public:
    static Biquad lowPass (double frequencyHz, double q, double sampleRate);
    static Biquad highPass (double frequencyHz, double q, double sampleRate);
    static Biquad peaking (double frequencyHz, double q, double gainDb, double sampleRate);

    double process (double input);

private:
    Biquad (double b0, double b1, double b2, double a0, double a1, double a2);

    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

} // namespace cabinet
