#pragma once

#include <cstdint>

namespace neural
{

// What building one model may cost. Models are built and warmed up on the
// message thread while the processor starts, so a model file must not be
// able to stall or exhaust it through sizes its weight list does not cover
// (dilations and receptive fields need no weights). Each limit is far above
// what the embedded models use (16.2 million history floats, 82 thousand
// warm-up layer steps).

// Floats of input and layer history a network may keep (256 MB).
constexpr int64_t maxHistoryFloats = int64_t { 1 } << 26;

// Warm-up samples times layers run per sample: three times the embedded
// models' warm-up, a few hundredths of a second of one core.
constexpr int64_t maxWarmUpLayerSteps = int64_t { 1 } << 18;

} // namespace neural
