#pragma once

#include <string>
#include <vector>

namespace ampdesign
{

// Draws a signal at 48000 Hz as a spectrogram PNG: time to the right, 0 … 24 kHz
// upwards on a linear axis (where aliases show as lines running against the
// harmonics), 1024-point frames every 256 samples, 0 … -110 dB below the
// loudest bin from white through orange to black. Throws on failure.
void writeSpectrogramPng (const std::vector<double>& signal, const std::string& path);

} // namespace ampdesign
