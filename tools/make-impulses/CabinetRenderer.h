#pragma once

#include "CabinetVoicing.h"

#include <vector>

namespace cabinet
{

constexpr double renderRate = 48000.0;

// Renders a voicing into its impulse response at 48000 Hz, voicing.sampleCount
// samples long, not yet normalised. Deterministic: double arithmetic only and a
// fixed-seed generator for the cone break-up.
std::vector<double> renderCabinet (const CabinetVoicing& voicing);

} // namespace cabinet
