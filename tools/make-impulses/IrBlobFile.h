#pragma once

#include <string>
#include <vector>

namespace cabinet
{

// Writes an impulse-response sample blob: the rate as a little-endian IEEE
// double, then every sample as a little-endian IEEE float. Returns false when
// the file cannot be written.
bool writeIrBlob (const std::string& path, double sampleRate, const std::vector<float>& samples);

} // namespace cabinet
