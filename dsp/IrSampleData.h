#pragma once

#include <cstddef>
#include <vector>

namespace dsp
{

// Float samples with the rate they were recorded at: the form in which the
// embedded factory impulse responses reach the convolver.
struct IrSampleData
{
    std::vector<float> samples;
    double sampleRate = 0.0; // Hz
};

// Reads an impulse-response sample blob: an 8-byte little-endian IEEE double
// sample rate, then (byteCount - 8) / 4 little-endian IEEE floats (a trailing
// partial float is ignored). A blob shorter than 8 bytes, or a null pointer,
// gives rate 0 and no samples, which builds an impulse response without taps.
IrSampleData readIrSampleBlob (const void* bytes, size_t byteCount);

} // namespace dsp
