#include "dsp/convolution/PartitionedConvolver.h"

#include <algorithm>

#include <kiss_fftr.h>

namespace dsp::convolution
{

// Real FFTs of 2 × partitionFrames points, planned once.
struct PartitionedConvolver::Fft
{
    Fft()
        : forward (kiss_fftr_alloc (2 * partitionFrames, 0, nullptr, nullptr)),
          inverse (kiss_fftr_alloc (2 * partitionFrames, 1, nullptr, nullptr)),
          bins (partitionFrames + 1)
    {
    }
    ~Fft()
    {
        kiss_fftr_free (forward);
        kiss_fftr_free (inverse);
    }

    // time (2 × partitionFrames) into split spectrum (paddedBins re, then im).
    void toSpectrum (const float* time, float* spectrum, int32_t paddedBins)
    {
        kiss_fftr (forward, time, bins.data());
        for (int32_t k = 0; k <= partitionFrames; ++k)
        {
            spectrum[k] = bins[static_cast<size_t> (k)].r;
            spectrum[paddedBins + k] = bins[static_cast<size_t> (k)].i;
        }
    }

    // The inverse, unscaled (kissfft multiplies by the length).
    void toTime (const float* spectrum, int32_t paddedBins, float* time)
    {
        for (int32_t k = 0; k <= partitionFrames; ++k)
            bins[static_cast<size_t> (k)] = { spectrum[k], spectrum[paddedBins + k] };
        kiss_fftri (inverse, bins.data(), time);
    }

    kiss_fftr_cfg forward;
    kiss_fftr_cfg inverse;
    std::vector<kiss_fft_cpx> bins;
};

PartitionedConvolver::PartitionedConvolver (const float* reversedTaps_, size_t tapCount_)
    : reversedTaps (reversedTaps_),
      tapCount (static_cast<int32_t> (tapCount_)),
      kernels (&convolutionKernelsFor (simd::activeInstructionSet())),
      headScratch (partitionFrames)
{
    const bool partitioned = tapCount > partitionFrames;
    headTaps = partitioned ? partitionFrames : tapCount;
    if (! partitioned)
        return;

    fft = std::make_unique<Fft>();
    partitionCount = (tapCount - 1) / partitionFrames; // partitions after the head
    paddedBins = (partitionFrames + 1 + 15) / 16 * 16;
    const auto spectrumSize = static_cast<size_t> (2 * paddedBins);
    filterSpectra.assign (spectrumSize * static_cast<size_t> (partitionCount), 0.0f);
    inputSpectra.assign (spectrumSize * static_cast<size_t> (partitionCount), 0.0f);
    filterPointers.resize (static_cast<size_t> (partitionCount));
    inputPointers.resize (static_cast<size_t> (partitionCount));
    spectrumSum.assign (spectrumSize, 0.0f);
    window.assign (2 * partitionFrames, 0.0f);
    tail.assign (partitionFrames, 0.0f);
    timeScratch.assign (2 * partitionFrames, 0.0f);

    // Partition p (from 1) holds taps [p × P, (p + 1) × P) in forward order,
    // zero-padded to 2P; the inverse FFT's factor 2P is divided out here.
    const float scale = 1.0f / static_cast<float> (2 * partitionFrames);
    for (int32_t p = 0; p < partitionCount; ++p)
    {
        std::fill (timeScratch.begin(), timeScratch.end(), 0.0f);
        for (int32_t t = 0; t < partitionFrames; ++t)
        {
            const int32_t tap = (p + 1) * partitionFrames + t;
            if (tap < tapCount)
                timeScratch[static_cast<size_t> (t)] = scale * reversedTaps[tapCount - 1 - tap];
        }
        float* spectrum = filterSpectra.data() + spectrumSize * static_cast<size_t> (p);
        fft->toSpectrum (timeScratch.data(), spectrum, paddedBins);
        filterPointers[static_cast<size_t> (p)] = spectrum;
    }
}

PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::reset() noexcept
{
    std::fill (inputSpectra.begin(), inputSpectra.end(), 0.0f);
    std::fill (window.begin(), window.end(), 0.0f);
    std::fill (tail.begin(), tail.end(), 0.0f);
    newestSpectrum = 0;
    phase = 0;
}

void PartitionedConvolver::process (const float* input, size_t numFrames, double* output) noexcept
{
    const float* headTapsStart = reversedTaps + (tapCount - headTaps);
    size_t done = 0;
    while (done < numFrames)
    {
        // Up to the next partition boundary, or the whole block without partitions.
        const auto frames = static_cast<int32_t> (
            std::min<size_t> (numFrames - done, static_cast<size_t> (partitionFrames - phase)));
        kernels->directConvolve (headTapsStart, headTaps, input + done - (headTaps - 1), frames, headScratch.data());
        if (partitionCount == 0)
        {
            for (int32_t k = 0; k < frames; ++k)
                output[done + static_cast<size_t> (k)] = headScratch[static_cast<size_t> (k)];
            done += static_cast<size_t> (frames);
            continue;
        }

        for (int32_t k = 0; k < frames; ++k)
        {
            output[done + static_cast<size_t> (k)] = headScratch[static_cast<size_t> (k)] + tail[static_cast<size_t> (phase + k)];
            window[static_cast<size_t> (partitionFrames + phase + k)] = input[done + static_cast<size_t> (k)];
        }
        phase += frames;
        done += static_cast<size_t> (frames);
        if (phase == partitionFrames)
            runPartitionBoundary();
    }
}

void PartitionedConvolver::resume (const float* input, const PartitionedConvolver* sameInput) noexcept
{
    if (partitionCount == 0)
        return;

    const auto spectrumSize = static_cast<size_t> (2 * paddedBins);
    const bool takeOver = sameInput != nullptr && sameInput->partitionCount >= partitionCount
                          && sameInput->paddedBins == paddedBins;
    if (takeOver)
    {
        // Lag p of ours is lag p of the source, which keeps at least as many.
        for (int32_t p = 0; p < partitionCount; ++p)
        {
            const int32_t from = (sameInput->newestSpectrum - p + sameInput->partitionCount) % sameInput->partitionCount;
            const int32_t to = (partitionCount - p) % partitionCount;
            std::copy_n (sameInput->inputSpectra.data() + spectrumSize * static_cast<size_t> (from), spectrumSize,
                         inputSpectra.data() + spectrumSize * static_cast<size_t> (to));
        }
        window = sameInput->window;
        phase = sameInput->phase;
    }
    else
    {
        // The present becomes a partition boundary: lag p is the window of
        // the two partitions that ended p partitions ago. The oldest window's
        // first sample reaches one sample past the history; overlap-save
        // never lets it into the output.
        const int32_t pastAvailable = tapCount - 1;
        for (int32_t p = 0; p < partitionCount; ++p)
        {
            const int32_t windowStart = -(p + 2) * partitionFrames;
            for (int32_t t = 0; t < 2 * partitionFrames; ++t)
            {
                const int32_t offset = windowStart + t;
                timeScratch[static_cast<size_t> (t)] = -offset <= pastAvailable ? input[offset] : 0.0f;
            }
            const int32_t slot = (partitionCount - p) % partitionCount;
            fft->toSpectrum (timeScratch.data(), inputSpectra.data() + spectrumSize * static_cast<size_t> (slot), paddedBins);
        }
        std::copy_n (input - partitionFrames, partitionFrames, window.begin());
        phase = 0;
    }
    newestSpectrum = 0;
    computeTail();
}

void PartitionedConvolver::runPartitionBoundary() noexcept
{
    // The window [previous partition, this partition] joins the ring; the
    // next partition of output is the sum over p of filter p × the input
    // window p - 1 partitions back.
    const auto spectrumSize = static_cast<size_t> (2 * paddedBins);
    newestSpectrum = (newestSpectrum + 1) % partitionCount;
    fft->toSpectrum (window.data(), inputSpectra.data() + spectrumSize * static_cast<size_t> (newestSpectrum),
                     paddedBins);
    computeTail();
    std::copy (window.begin() + partitionFrames, window.end(), window.begin());
    phase = 0;
}

void PartitionedConvolver::computeTail() noexcept
{
    const auto spectrumSize = static_cast<size_t> (2 * paddedBins);
    for (int32_t p = 0; p < partitionCount; ++p)
    {
        const int32_t slot = (newestSpectrum - p + partitionCount) % partitionCount;
        inputPointers[static_cast<size_t> (p)] = inputSpectra.data() + spectrumSize * static_cast<size_t> (slot);
    }
    kernels->accumulateProducts (filterPointers.data(), inputPointers.data(), partitionCount, paddedBins,
                                 spectrumSum.data());
    fft->toTime (spectrumSum.data(), paddedBins, timeScratch.data());
    // Overlap-save: the second half is the linear part.
    std::copy (timeScratch.begin() + partitionFrames, timeScratch.end(), tail.begin());
}

} // namespace dsp::convolution
