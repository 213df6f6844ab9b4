#pragma once

#include <cstddef>
#include <vector>

namespace ampdesign
{

// Power spectrum of a signal under a 4-term Blackman-Harris window (side lobes
// near -92 dB, main lobe four bins either side): bins 0 … size / 2 of a
// size-point DFT, size a power of two. Double precision throughout.
std::vector<double> windowedPowerSpectrum (const std::vector<double>& signal, std::size_t first, std::size_t size);

} // namespace ampdesign
