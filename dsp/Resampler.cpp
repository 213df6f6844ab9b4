/*
 * Resamples by walking an output clock in seconds across the input's timeline and appending one
 * Catmull-Rom value per tick. Each value is built from the input interval the tick falls in, its
 * fraction through that interval and four neighbours clamped at the ends.
 */
#include "dsp/Resampler.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace dsp
{

void resampleCatmullRom (const std::vector<float>& input, double inRate, double outRate,
                         double startTime, std::vector<float>& output, size_t maxOutputSamples)
{
    if (startTime < 0.0)
        throw std::runtime_error ("Starting time must be non-negative");

    const size_t inputCount = input.size();
    // A rate of zero, a negative one or NaN gives an empty or endless walk:
    // produce nothing instead.
    if (! (inRate > 0.0) || ! (outRate > 0.0) || inputCount < 2)
        return;

    const double period = 1.0 / inRate;
    const double step = 1.0 / outRate;
    const double end = static_cast<double> (inputCount - 1) * period;
    const auto lastIndex = static_cast<int64_t> (inputCount) - 1;

    const auto sampleAt = [&] (int64_t index) -> double {
        if (index < 0)
            return input[0];
        if (index > lastIndex)
            return input[static_cast<size_t> (lastIndex)];
        return input[static_cast<size_t> (index)];
    };

    size_t produced = 0;
    // t is accumulated, not recomputed, so it drifts by the additions' rounding.
    for (double t = period + startTime; t < end && produced < maxOutputSamples; t += step)
    {
        // i is the input sample at or before t, and w in [0, 1) is the way on to the next one: at
        // inRate 2, t 0.75 gives i 1 and w 0.5.
        const auto i = static_cast<int64_t> (std::floor (t / period));
        const double w = (t - static_cast<double> (i) * period) / period;
        const double p0 = sampleAt (i == 0 ? 0 : i - 1);
        const double p1 = sampleAt (i);
        const double p2 = sampleAt (i + 1);
        const double p3 = sampleAt (i + 2);
        // The cubic in Horner form gives p1 at w 0 and p2 at w 1.
        const double y =
            p1 + 0.5 * w * (p2 - p0 + w * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + w * (3.0 * (p1 - p2) + p3 - p0)));
        output.push_back (static_cast<float> (y));
        ++produced;
    }
}

} // namespace dsp
