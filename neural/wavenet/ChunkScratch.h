#pragma once

#include <vector>

namespace neural::wavenet
{

// The per-chunk working storage of WaveNets (condition, stack outputs, head
// sums, pre-activation values). Nothing in it outlives a chunk, so models
// that never run at the same time may share one: a bank runs one model at a
// time, and a cross-fade runs its two one after the other. Sized on the
// message thread before audio runs, never while a sharing model runs.
struct ChunkScratch
{
    std::vector<float> floats;
};

} // namespace neural::wavenet
