#pragma once

#include <cstddef>
#include <limits>
#include <vector>

namespace dsp
{

// Resamples input (recorded at inRate Hz) to outRate Hz by 4-point Catmull-Rom
// interpolation and appends the result to output (callers pass it empty).
//
// Output sample m lies at time startTime + 1 / inRate + m / outRate (the steps
// accumulated): for startTime 0 the first falls on input sample 1 and the last
// lies before input sample N - 1; neighbours outside the input repeat the first or
// the last sample. Appends nothing when a rate is not positive (or NaN) or the
// input holds fewer than two samples, and stops after maxOutputSamples
// samples.
//
// Throws std::runtime_error "Starting time must be non-negative" when
// startTime < 0. Allocates; not for the audio thread.
void resampleCatmullRom (const std::vector<float>& input, double inRate, double outRate,
                         double startTime, std::vector<float>& output,
                         size_t maxOutputSamples = std::numeric_limits<size_t>::max());

} // namespace dsp
