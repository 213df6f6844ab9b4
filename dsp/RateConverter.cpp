#include "dsp/RateConverter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace dsp
{

namespace
{
// The filter's shape, fixed relative to its transition band so that one
// design serves every pair of rates: a Kaiser window of this beta, the cutoff
// this far into the band and the half-length this many periods of the band's
// width. Found by search: the least length that keeps the passband within
// 0.05 dB and the stopband 95 dB down, 5 dB under what is asked.
constexpr double kaiserBeta = 9.75;
constexpr double cutoffIntoTransition = 0.45;
constexpr double halfLengthTimesTransitionHz = 2.82;

constexpr double passbandEdgeHz = 18000.0;
// Images and aliases of frequencies below this must stay below it too.
constexpr double audibleLimitHz = 20000.0;

struct Shape
{
    double cutoffHz;
    double halfLengthSeconds;
};

Shape shapeFor (double inputRate, double outputRate)
{
    const auto lowerRate = std::min (inputRate, outputRate);
    // Anything at or past lowerRate - 20 kHz images or aliases below 20 kHz.
    const auto stopEdge = std::max (lowerRate * 0.5, lowerRate - audibleLimitHz);
    const auto passEdge = std::min (passbandEdgeHz, 0.8 * stopEdge);
    const auto transition = stopEdge - passEdge;
    return { passEdge + cutoffIntoTransition * transition, halfLengthTimesTransitionHz / transition };
}

int halfTapsFor (double inputRate, const Shape& shape)
{
    return std::max (1, (int) std::ceil (shape.halfLengthSeconds * inputRate));
}

double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 100 && term > 1.0e-17 * sum; ++k)
    {
        const auto factor = x / (2.0 * k);
        term *= factor * factor;
        sum += term;
    }
    return sum;
}

std::int64_t floorDivide (std::int64_t numerator, std::int64_t denominator)
{
    const auto quotient = numerator / denominator;
    return quotient * denominator > numerator ? quotient - 1 : quotient;
}

constexpr double pi = 3.141592653589793;

// The row's dot product with each channel's samples. Every processor this is
// built for has SSE2: two packets of sums per channel keep the adds from
// waiting on each other, and the channels share each load of the taps.
void dotProducts (const float* taps, const float* const* samples, int numChannels, int count, float* results)
{
#if defined(__SSE2__) || defined(_M_X64)
    if (numChannels == 2)
    {
        auto left0 = _mm_setzero_ps(), left1 = _mm_setzero_ps(), right0 = _mm_setzero_ps(), right1 = _mm_setzero_ps();
        const auto* left = samples[0];
        const auto* right = samples[1];
        int i = 0;
        for (; i + 8 <= count; i += 8)
        {
            const auto taps0 = _mm_loadu_ps (taps + i), taps1 = _mm_loadu_ps (taps + i + 4);
            left0 = _mm_add_ps (left0, _mm_mul_ps (taps0, _mm_loadu_ps (left + i)));
            left1 = _mm_add_ps (left1, _mm_mul_ps (taps1, _mm_loadu_ps (left + i + 4)));
            right0 = _mm_add_ps (right0, _mm_mul_ps (taps0, _mm_loadu_ps (right + i)));
            right1 = _mm_add_ps (right1, _mm_mul_ps (taps1, _mm_loadu_ps (right + i + 4)));
        }
        float lanes[2][4];
        _mm_storeu_ps (lanes[0], _mm_add_ps (left0, left1));
        _mm_storeu_ps (lanes[1], _mm_add_ps (right0, right1));
        for (int channel = 0; channel < 2; ++channel)
        {
            auto sum = (lanes[channel][0] + lanes[channel][2]) + (lanes[channel][1] + lanes[channel][3]);
            for (int tail = i; tail < count; ++tail)
                sum += taps[tail] * samples[channel][tail];
            results[channel] = sum;
        }
        return;
    }
#endif
    for (int channel = 0; channel < numChannels; ++channel)
    {
        float sums[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
        int i = 0;
        for (; i + 4 <= count; i += 4)
            for (int lane = 0; lane < 4; ++lane)
                sums[lane] += taps[i + lane] * samples[channel][i + lane];
        auto sum = (sums[0] + sums[2]) + (sums[1] + sums[3]);
        for (; i < count; ++i)
            sum += taps[i] * samples[channel][i];
        results[channel] = sum;
    }
}
} // namespace

int RateConverter::lookAheadFrames (double inputRate, double outputRate)
{
    return halfTapsFor (inputRate, shapeFor (inputRate, outputRate));
}

void RateConverter::prepare (double inputRate, double outputRate, RateRatio conversionRatio, int maxInputFramesPerPush, int outputDelayFrames)
{
    ratio = conversionRatio;
    outputDelay = std::max (0, outputDelayFrames);
    maxPush = std::max (1, maxInputFramesPerPush);

    const auto shape = shapeFor (inputRate, outputRate);
    halfTaps = halfTapsFor (inputRate, shape);
    tapCount = 2 * halfTaps;

    // Row p serves outputs p / outputFrames of a frame past input frame n; its
    // tap t meets input frame n - halfTaps + 1 + t, which lies
    // p / outputFrames + halfTaps - 1 - t frames before the output.
    const auto halfLength = shape.halfLengthSeconds * inputRate; // in input frames
    const auto cutoff = shape.cutoffHz / inputRate; // in cycles per input frame
    const auto windowScale = 1.0 / besselI0 (kaiserBeta);
    rows.assign ((size_t) ratio.outputFrames * (size_t) tapCount, 0.0f);
    std::vector<double> row ((size_t) tapCount);
    for (int p = 0; p < ratio.outputFrames; ++p)
    {
        double sum = 0.0;
        for (int t = 0; t < tapCount; ++t)
        {
            const auto distance = (double) p / ratio.outputFrames + halfTaps - 1 - t;
            const auto x = distance / halfLength;
            double value = 0.0;
            if (std::abs (x) < 1.0)
            {
                const auto angle = 2.0 * pi * cutoff * distance;
                const auto sinc = angle == 0.0 ? 1.0 : std::sin (angle) / angle;
                value = 2.0 * cutoff * sinc * besselI0 (kaiserBeta * std::sqrt (1.0 - x * x)) * windowScale;
            }
            row[(size_t) t] = value;
            sum += value;
        }
        // Each row passes a constant unchanged, so the rows' small differences
        // in gain cannot show up as a tone at the output rate.
        for (int t = 0; t < tapCount; ++t)
            rows[(size_t) p * (size_t) tapCount + (size_t) t] = (float) (row[(size_t) t] / sum);
    }

    // Room for a push and what the filter still needs of the frames before it:
    // its reach either side and the output delay.
    const auto delayInInput = (int) ((std::int64_t) outputDelay * ratio.inputFrames / ratio.outputFrames) + 1;
    const auto capacity = maxPush + 6 * halfTaps + delayInInput + 64;
    for (auto& channel : history)
        channel.assign ((size_t) capacity, 0.0f);

    reset();
}

void RateConverter::reset()
{
    resetAt (0, 0);
}

void RateConverter::resetAt (std::int64_t inputFramesTaken, std::int64_t outputsMade)
{
    // The next output's position, counted from the next input frame.
    const auto start = (outputsMade - outputDelay) * ratio.inputFrames - inputFramesTaken * ratio.outputFrames;
    whole = floorDivide (start, ratio.outputFrames);
    phase = (int) (start - whole * ratio.outputFrames);

    // Silence from the first frame the first output reads.
    historyStart = std::min<std::int64_t> (0, whole - halfTaps + 1);
    historyLength = (int) -historyStart;
    inputCount = 0;
    for (auto& channel : history)
        std::fill (channel.begin(), channel.end(), 0.0f);
}

std::int64_t RateConverter::outputsAllowedBy (std::int64_t inputFrames) const
{
    // Output k reads up to input frame floor ((k - outputDelay) × inputFrames
    // / outputFrames) + halfTaps, which must have come in.
    const auto reach = (inputFrames - halfTaps) * ratio.outputFrames;
    const auto count = outputDelay - floorDivide (-reach, ratio.inputFrames);
    return std::max<std::int64_t> (0, count);
}

void RateConverter::makeRoomFor (int numFrames)
{
    const auto capacity = (int) history[0].size();
    if (historyLength + numFrames <= capacity)
        return;

    // Drop what no output will read again, and when that is not enough (more
    // input than the outputs taken could ever need), the oldest frames.
    auto keepFrom = std::min (whole - halfTaps + 1, historyStart + historyLength);
    keepFrom = std::max (keepFrom, historyStart + historyLength + numFrames - capacity);
    const auto dropped = (int) (keepFrom - historyStart);
    if (dropped <= 0)
        return;

    for (auto& channel : history)
        std::copy (channel.begin() + dropped, channel.begin() + historyLength, channel.begin());
    historyStart = keepFrom;
    historyLength -= dropped;
}

void RateConverter::push (const float* const* input, int numChannels, int numFrames)
{
    numChannels = std::clamp (numChannels, 0, maxChannels);
    for (int done = 0; done < numFrames;)
    {
        const auto part = std::min (maxPush, numFrames - done);
        makeRoomFor (part);
        for (int channel = 0; channel < numChannels; ++channel)
            std::copy (input[channel] + done, input[channel] + done + part, history[channel].begin() + historyLength);
        historyLength += part;
        inputCount += part;
        done += part;
    }
}

int RateConverter::produce (float* const* output, int numChannels, int maxFrames)
{
    numChannels = std::clamp (numChannels, 0, maxChannels);
    int made = 0;
    // An output needs input up to frame whole + halfTaps.
    while (made < maxFrames && whole + halfTaps < inputCount)
    {
        const auto* row = rows.data() + (size_t) phase * (size_t) tapCount;
        // Past frames lost to an overfull history read as the oldest ones kept.
        const auto first = std::max<std::int64_t> (0, whole - halfTaps + 1 - historyStart);
        const float* samples[maxChannels] = { history[0].data() + first, history[1].data() + first };
        float results[maxChannels];
        dotProducts (row, samples, numChannels, tapCount, results);
        for (int channel = 0; channel < numChannels; ++channel)
            output[channel][made] = results[channel];
        ++made;

        phase += ratio.inputFrames;
        whole += phase / ratio.outputFrames;
        phase %= ratio.outputFrames;
    }
    return made;
}

} // namespace dsp
