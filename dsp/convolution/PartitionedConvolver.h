#pragma once

#include "dsp/convolution/ConvolutionKernels.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dsp::convolution
{

// Convolution with a fixed response and no added latency: the first
// partitionFrames taps in direct form, the rest as uniformly partitioned
// frequency-domain products (overlap-save over 2 × partitionFrames FFTs),
// whose sum for a partition's worth of output is ready the moment the
// previous partition's input is complete.
//
// The output equals the direct convolution up to float rounding, whatever
// the block sizes. Built on any thread, with every buffer it needs; process()
// allocates nothing. One thread at a time.
class PartitionedConvolver
{
public:
    // Frames per partition: the direct-form head is this many taps long.
    static constexpr int32_t partitionFrames = 256;

    // reversedTaps: the response in reverse order (the last entry is the
    // first tap), as the direct form reads it; kept by pointer, so it must
    // outlive the convolver and not change. Uses the kernels of
    // simd::activeInstructionSet().
    PartitionedConvolver (const float* reversedTaps, size_t tapCount);
    ~PartitionedConvolver();

    PartitionedConvolver (const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator= (const PartitionedConvolver&) = delete;

    // Forgets all past input, as if only zeros had come before.
    void reset() noexcept;

    // Continues from the past input in front of input (tapCount - 1 samples,
    // as process() reads them) as if every block of it had been processed
    // here; what this convolver heard before is gone. With sameInput, a
    // convolver of the same partitioning that has processed exactly that
    // input, its input spectra are taken over instead of computed anew, which
    // saves one FFT per partition. Allocates nothing.
    void resume (const float* input, const PartitionedConvolver* sameInput) noexcept;

    // output[k] for the numFrames new input samples input[0 .. numFrames).
    // input must have tapCount - 1 past samples in front of it (the caller's
    // history), the same samples earlier calls were given.
    void process (const float* input, size_t numFrames, double* output) noexcept;

    // Whether the tail beyond the head runs as FFT partitions.
    bool hasPartitions() const noexcept { return partitionCount > 0; }

private:
    void runPartitionBoundary() noexcept;
    // The partitions' sum for the current partition of output, from the
    // input spectra in the ring.
    void computeTail() noexcept;

    struct Fft;

    const float* reversedTaps;
    int32_t tapCount;
    int32_t headTaps;
    int32_t partitionCount = 0; // partitions beyond the head
    int32_t paddedBins = 0; // partitionFrames + 1 bins, rounded up to 16
    const ConvolutionKernels* kernels;
    std::unique_ptr<Fft> fft;

    // Spectra are paddedBins real parts, then paddedBins imaginary parts.
    std::vector<float> filterSpectra; // one per partition, scaled for the inverse FFT
    std::vector<float> inputSpectra; // ring of the last partitionCount input windows
    int32_t newestSpectrum = 0;
    std::vector<const float*> filterPointers;
    std::vector<const float*> inputPointers; // paired with filterPointers at each boundary
    std::vector<float> spectrumSum;
    std::vector<float> window; // the last two partitions of input
    std::vector<float> tail; // the partitions' sum for the current partition of output
    std::vector<float> timeScratch; // 2 × partitionFrames
    std::vector<float> headScratch; // partitionFrames
    int32_t phase = 0; // frames into the current partition
};

} // namespace dsp::convolution
