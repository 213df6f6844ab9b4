#include "dsp/ImpulseResponse.h"

#include "dsp/Resampler.h"
#include "dsp/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#if defined(__AVX2__) && defined(__FMA__)
#include <immintrin.h>
#endif

namespace dsp
{

namespace
{

// One output frame: split into lanes, for the few frames left over at the end
// of a block.
float dotProduct(const float* taps, size_t tapCount, const float* window)
{
    size_t j = 0;
    float sum = 0.0f;
#if defined(__AVX2__) && defined(__FMA__)
    __m256 partial[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    for (; j + 32 <= tapCount; j += 32)
        for (int lane = 0; lane < 4; ++lane)
            partial[lane] = _mm256_fmadd_ps(_mm256_loadu_ps(taps + j + 8 * lane),
                                            _mm256_loadu_ps(window + j + 8 * lane), partial[lane]);
    const __m256 total = _mm256_add_ps(_mm256_add_ps(partial[0], partial[1]), _mm256_add_ps(partial[2], partial[3]));
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, total);
    for (float lane : lanes)
        sum += lane;
#endif
    for (; j < tapCount; ++j)
        sum += taps[j] * window[j];
    return sum;
}

#if defined(__AVX2__) && defined(__FMA__)
// Eight output frames per accumulator: each tap is broadcast once and meets
// Groups × 8 consecutive window samples, so one pass over the taps yields
// Groups × 8 outputs, and eight independent sums hide the latency of the
// multiply-adds. Each sum adds its terms in tap order, like a scalar loop.
template <int Groups>
void convolveFrames(const float* taps, size_t tapCount, const float* window, double* output)
{
    __m256 sums[Groups];
    for (int group = 0; group < Groups; ++group)
        sums[group] = _mm256_setzero_ps();
    for (size_t j = 0; j < tapCount; ++j)
    {
        const __m256 tap = _mm256_broadcast_ss(taps + j);
        for (int group = 0; group < Groups; ++group)
            sums[group] = _mm256_fmadd_ps(tap, _mm256_loadu_ps(window + j + 8 * group), sums[group]);
    }
    for (int group = 0; group < Groups; ++group)
    {
        _mm256_storeu_pd(output + 8 * group, _mm256_cvtps_pd(_mm256_castps256_ps128(sums[group])));
        _mm256_storeu_pd(output + 8 * group + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(sums[group], 1)));
    }
}

using FrameKernel = void (*)(const float*, size_t, const float*, double*);
constexpr FrameKernel frameKernels[] = {nullptr,
                                        convolveFrames<1>,
                                        convolveFrames<2>,
                                        convolveFrames<3>,
                                        convolveFrames<4>,
                                        convolveFrames<5>,
                                        convolveFrames<6>,
                                        convolveFrames<7>,
                                        convolveFrames<8>};
constexpr size_t widestGroups = 8;
#endif

// output[k] = Σ_j taps[j] × window[k + j] for k < frameCount, j < tapCount,
// in single precision.
void convolve(const float* taps, size_t tapCount, const float* window, size_t frameCount, double* output)
{
    size_t frame = 0;
#if defined(__AVX2__) && defined(__FMA__)
    while (frameCount - frame >= 8)
    {
        const size_t groups = std::min(widestGroups, (frameCount - frame) / 8);
        frameKernels[groups](taps, tapCount, window + frame, output + frame);
        frame += 8 * groups;
    }
#endif
    for (; frame < frameCount; ++frame)
        output[frame] = dotProduct(taps, tapCount, window + frame);
}

} // namespace

ImpulseResponse::ImpulseResponse(const char* path, double sampleRate_) : sampleRate(sampleRate_)
{
    std::vector<float> source;
    double sourceRate = 0.0;
    const auto result = wavfile::readMonoWav(path, source, sourceRate,
                                             [this](double fileRate) { return sourceSamplesNeeded(fileRate); });
    loadStatus = static_cast<int>(result);
    if (result == wavfile::WavReadResult::Success)
        buildTaps(source, sourceRate);
}

ImpulseResponse::ImpulseResponse(const IrSampleData& data, double sampleRate_) : sampleRate(sampleRate_)
{
    buildTaps(data.samples, data.sampleRate);
}

ImpulseResponse::~ImpulseResponse() = default;

size_t ImpulseResponse::sourceSamplesNeeded(double sourceRate) const noexcept
{
    if (sourceRate == sampleRate)
        return maxTapCount;
    // The resampler yields nothing for such rates.
    if (!(sourceRate > 0.0) || !(sampleRate > 0.0))
        return 0;
    // Resampled sample m lies at source sample m × sourceRate / sampleRate and
    // reads two neighbours on either side; the spare samples also cover the
    // rounding of the resampler's accumulated time. Stopping the source here
    // leaves the first maxTapCount resampled samples exactly as with the whole
    // source.
    const double needed = std::ceil(static_cast<double>(maxTapCount) * sourceRate / sampleRate) + 4.0;
    constexpr double most = static_cast<double>(std::numeric_limits<uint32_t>::max());
    return static_cast<size_t>(std::min(needed, most));
}

void ImpulseResponse::buildTaps(const std::vector<float>& source, double sourceRate)
{
    // NaN compares unequal, so a NaN rate goes to the resampler, which yields nothing.
    std::vector<float> resampled;
    const std::vector<float>* response = &source;
    if (sourceRate != sampleRate)
    {
        // The pad samples are the outer neighbours of the interpolation at both ends.
        std::vector<float> padded;
        padded.reserve(source.size() + 2);
        padded.push_back(0.0f);
        padded.insert(padded.end(), source.begin(), source.end());
        padded.push_back(0.0f);
        // Samples beyond the taps would be dropped at once, so none are made;
        // this also keeps absurdly low source rates from exhausting memory.
        resampleCatmullRom(padded, sourceRate, sampleRate, 0.0, resampled, maxTapCount);
        response = &resampled;
    }

    // A running rate that is not positive has no meaningful gain (it would be
    // infinite or negative): such a response gets no taps.
    const size_t tapCount = sampleRate > 0.0 ? std::min(maxTapCount, response->size()) : 0;
    // 10^-0.9 is 18 dB of headroom; the factor 48000 / rate keeps the level
    // when a higher rate spreads the same response over more taps.
    const auto gain = static_cast<float>(std::pow(10.0, -0.9) * 48000.0 / sampleRate);
    taps.resize(tapCount);
    for (size_t i = 0; i < tapCount; ++i)
        taps[tapCount - 1 - i] = gain * (*response)[i];
    if (tapCount >= 1)
        historyRequiredLength = tapCount - 1;
}

void ImpulseResponse::appendInputToHistory(double** inputs, size_t numChannels, size_t numFrames)
{
    ensureHistoryCapacity(numFrames);
    if (numChannels == 0)
        throw std::runtime_error("Zero channels?");
    if (historyIndex + numFrames >= history.size())
        shiftHistoryToFront();
    const double* input = inputs[0];
    float* target = history.data() + historyIndex;
    for (size_t k = 0; k < numFrames; ++k)
        target[k] = static_cast<float>(input[k]);
}

double** ImpulseResponse::processFrames(double** inputs, size_t numChannels, size_t numFrames)
{
    sizeOutputs(numChannels, numFrames);
    appendInputToHistory(inputs, numChannels, numFrames);

    double* convolved = outputs[0].data();
    const float* window = history.data() + (historyIndex - historyRequiredLength);
    convolve(taps.data(), taps.size(), window, numFrames, convolved);
    for (size_t channel = 1; channel < numChannels; ++channel)
        std::copy(convolved, convolved + numFrames, outputs[channel].begin());

    advanceHistory(numFrames);
    return outputPointerArray();
}

} // namespace dsp
