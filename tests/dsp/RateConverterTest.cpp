#include "dsp/RateConverter.h"
#include "dsp/RateRatio.h"
#include "dsp/RoundTripResampler.h"
#include "tests/support/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

constexpr double pi = 3.141592653589793;

std::vector<float> tones (const std::vector<double>& frequencies, double rate, int length, double amplitude)
{
    std::vector<float> signal ((size_t) length);
    for (int frame = 0; frame < length; ++frame)
    {
        double sample = 0.0;
        for (const auto frequency : frequencies)
            sample += amplitude * std::sin (2.0 * pi * frequency * frame / rate);
        signal[(size_t) frame] = (float) sample;
    }
    return signal;
}

// The least-squares fit of one tone over frames [from, to): its amplitude, its
// phase and what is left of the signal once the fitted tone is taken out.
struct ToneFit
{
    double amplitude;
    double phase; // radians, of a sine at frame 0
    double residualRms;
};

ToneFit fitTone (const std::vector<float>& signal, double frequency, double rate, int from, int to)
{
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (int frame = from; frame < to; ++frame)
    {
        const auto s = std::sin (2.0 * pi * frequency * frame / rate);
        const auto c = std::cos (2.0 * pi * frequency * frame / rate);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        xs += signal[(size_t) frame] * s;
        xc += signal[(size_t) frame] * c;
    }
    const auto determinant = ss * cc - sc * sc;
    const auto a = (xs * cc - xc * sc) / determinant; // sine part
    const auto b = (xc * ss - xs * sc) / determinant; // cosine part
    double residual = 0.0;
    for (int frame = from; frame < to; ++frame)
    {
        const auto fitted = a * std::sin (2.0 * pi * frequency * frame / rate) + b * std::cos (2.0 * pi * frequency * frame / rate);
        residual += std::pow (signal[(size_t) frame] - fitted, 2.0);
    }
    return { std::hypot (a, b), std::atan2 (b, a), std::sqrt (residual / (to - from)) };
}

double decibels (double ratio)
{
    return 20.0 * std::log10 (ratio);
}

// input through a converter, pushed in blocks of blockSize and drained after each.
std::vector<float> convert (double inputRate, double outputRate, const std::vector<float>& input, int blockSize)
{
    dsp::RateConverter converter;
    converter.prepare (inputRate, outputRate, dsp::RateRatio::between (inputRate, outputRate), blockSize, 0);
    std::vector<float> output (input.size() * (size_t) std::ceil (outputRate / inputRate) + 16);
    size_t made = 0;
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const float* in[1] = { input.data() + start };
        converter.push (in, 1, (int) std::min ((size_t) blockSize, input.size() - start));
        float* out[1] = { output.data() + made };
        made += (size_t) converter.produce (out, 1, (int) (output.size() - made));
    }
    output.resize (made);
    return output;
}

struct RatePair
{
    double from, to;
};

std::string describe (const RatePair& pair)
{
    return std::to_string ((int) pair.from) + " Hz to " + std::to_string ((int) pair.to) + " Hz";
}

// Every conversion the processor makes at the common host rates, both ways.
const RatePair ratePairs[] = {
    { 44100, 48000 },
    { 48000, 44100 },
    { 88200, 48000 },
    { 48000, 88200 },
    { 96000, 48000 },
    { 48000, 96000 },
    { 192000, 48000 },
    { 48000, 192000 },
};

TEST (RateRatio, commonRatesReduceExactlyAndOddOnesComeClose)
{
    const struct
    {
        double input, output;
        int inputFrames, outputFrames;
    } cases[] = {
        { 44100, 48000, 147, 160 },
        { 48000, 44100, 160, 147 },
        { 96000, 48000, 2, 1 },
        { 48000, 192000, 1, 4 },
        { 88200, 48000, 147, 80 },
        { 48000, 48000, 1, 1 },
        { 0, 48000, 1, 1 },
        { -44100, 48000, 1, 1 },
        { std::nan (""), 48000, 1, 1 },
    };
    for (const auto& entry : cases)
    {
        const auto ratio = dsp::RateRatio::between (entry.input, entry.output);
        EXPECT_EQ (ratio.inputFrames, entry.inputFrames) << entry.input << " to " << entry.output;
        EXPECT_EQ (ratio.outputFrames, entry.outputFrames) << entry.input << " to " << entry.output;
    }

    // Rates without a small common divisor, and a fractional one: off by
    // less than a part in maxTerm, half a cent of pitch.
    for (const auto odd : { 44101.0, 47999.0, 44056.0, 96000.5 })
    {
        for (const auto& pair : { RatePair { odd, 48000.0 }, RatePair { 48000.0, odd } })
        {
            const auto ratio = dsp::RateRatio::between (pair.from, pair.to);
            EXPECT_LE (std::max (ratio.inputFrames, ratio.outputFrames), dsp::RateRatio::maxTerm) << describe (pair);
            EXPECT_NEAR ((double) ratio.inputFrames / ratio.outputFrames / (pair.from / pair.to), 1.0, 1.0 / dsp::RateRatio::maxTerm)
                << describe (pair);
        }
    }
}

TEST (RateConverter, passbandIsFlatWithinAFractionOfADecibelTo18kHz)
{
    for (const auto& pair : ratePairs)
    {
        for (const auto frequency : { 50.0, 1000.0, 6000.0, 12000.0, 16000.0, 18000.0 })
        {
            SCOPED_TRACE (describe (pair) + ", " + std::to_string ((int) frequency) + " Hz");
            const auto output = convert (pair.from, pair.to, tones ({ frequency }, pair.from, (int) pair.from / 2, 0.5), 512);
            const auto fit = fitTone (output, frequency, pair.to, 1000, (int) output.size() - 100);
            EXPECT_NEAR (decibels (fit.amplitude / 0.5), 0.0, 0.05);
        }
    }
}

TEST (RateConverter, imagesAndAliasesOfEverythingBelow20kHzAre90DecibelsDown)
{
    // Whatever is not the tone itself is an image, an alias or rounding.
    for (const auto& pair : ratePairs)
    {
        for (const auto frequency : { 440.0, 3100.0, 9000.0, 14500.0, 19900.0 })
        {
            SCOPED_TRACE (describe (pair) + ", " + std::to_string ((int) frequency) + " Hz");
            const auto output = convert (pair.from, pair.to, tones ({ frequency }, pair.from, (int) pair.from / 2, 0.5), 512);
            const auto fit = fitTone (output, frequency, pair.to, 1000, (int) output.size() - 100);
            EXPECT_LT (decibels (fit.residualRms / (fit.amplitude / std::sqrt (2.0))), -90.0);
        }
    }
}

TEST (RateConverter, tonesThatWouldAliasBelow20kHzAre90DecibelsDown)
{
    // Going down to 48 kHz, everything from 28 kHz up would fold below 20 kHz.
    for (const auto& pair : ratePairs)
    {
        if (pair.from < pair.to)
            continue;
        for (const auto frequency : { 28000.0, 36000.0, pair.from / 2.0 - 500.0 })
        {
            if (frequency < pair.to - 20000.0 || frequency >= pair.from / 2.0)
                continue;
            SCOPED_TRACE (describe (pair) + ", " + std::to_string ((int) frequency) + " Hz");
            const auto output = convert (pair.from, pair.to, tones ({ frequency }, pair.from, (int) pair.from / 2, 0.5), 512);
            double squares = 0.0;
            for (size_t frame = 1000; frame < output.size(); ++frame)
                squares += (double) output[frame] * output[frame];
            EXPECT_LT (decibels (std::sqrt (squares / (double) (output.size() - 1000)) / (0.5 / std::sqrt (2.0))), -90.0);
        }
    }
}

TEST (RateConverter, outputDoesNotDependOnHowTheInputArrives)
{
    const auto input = tones ({ 220.0, 4000.0, 15000.0 }, 44100.0, 20000, 0.3);
    const auto whole = convert (44100.0, 48000.0, input, 20000);
    for (const auto blockSize : { 1, 7, 64, 1000 })
    {
        const auto pieces = convert (44100.0, 48000.0, input, blockSize);
        ASSERT_EQ (pieces.size(), whole.size()) << "blocks of " << blockSize;
        EXPECT_TRUE (std::equal (pieces.begin(), pieces.end(), whole.begin())) << "blocks of " << blockSize;
    }
}

// The host stream through a round trip whose inner process passes its block on
// unchanged, in host blocks of blockSize; innerFrames counts what it saw.
std::vector<float> roundTrip (double hostRate, const std::vector<float>& input, int blockSize, long* innerFrames = nullptr)
{
    constexpr int maxInner = 1024;
    dsp::RoundTripResampler resampler;
    resampler.prepare (hostRate, 48000.0, maxInner);
    auto output = input;
    long seen = 0;
    for (size_t start = 0; start < output.size(); start += (size_t) blockSize)
    {
        float* channels[1] = { output.data() + start };
        resampler.process (channels, 1, (int) std::min ((size_t) blockSize, output.size() - start), [&] (float* const*, int frames) {
            EXPECT_LE (frames, maxInner);
            seen += frames;
        });
    }
    if (innerFrames != nullptr)
        *innerFrames = seen;
    return output;
}

TEST (RoundTripResampler, delaysTheHostStreamByItsLatencyAndAtMostOneMillisecond)
{
    const std::vector<double> frequencies = { 110.0, 1234.0, 5000.0, 11000.0, 17500.0 };
    for (const auto hostRate : { 44100.0, 88200.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (std::to_string ((int) hostRate) + " Hz");
        dsp::RoundTripResampler resampler;
        resampler.prepare (hostRate, 48000.0, 1024);
        ASSERT_TRUE (resampler.isActive());
        const auto latency = resampler.latencyFrames();
        EXPECT_GT (latency, 0);
        EXPECT_LE (latency, hostRate * 0.001);

        // Each tone comes out latency frames late, to a hundredth of a frame.
        for (const auto frequency : frequencies)
        {
            const auto input = tones ({ frequency }, hostRate, (int) hostRate / 2, 0.5);
            long innerFrames = 0;
            const auto output = roundTrip (hostRate, input, 256, &innerFrames);
            // The inner process runs at 48 kHz, less what the filters hold back.
            EXPECT_NEAR ((double) innerFrames, input.size() * 48000.0 / hostRate, 60.0);

            const auto in = fitTone (input, frequency, hostRate, 1000, (int) input.size());
            const auto out = fitTone (output, frequency, hostRate, 1000, (int) output.size());
            auto lag = std::remainder (in.phase - out.phase, 2.0 * pi) / (2.0 * pi * frequency / hostRate);
            // Only the low tone's phase tells whole cycles apart; the others
            // must agree with the latency modulo their period.
            const auto period = hostRate / frequency;
            lag += std::round ((latency - lag) / period) * period;
            EXPECT_NEAR (lag, latency, 0.01) << frequency << " Hz";
            EXPECT_NEAR (decibels (out.amplitude / in.amplitude), 0.0, 0.1) << frequency << " Hz";
        }
    }
}

TEST (RoundTripResampler, everyHostBlockComesBackWholeWhateverItsSize)
{
    // A frame that came back short would be a zero, and would differ.
    const auto input = tones ({ 300.0, 7000.0 }, 44100.0, 30000, 0.4);
    const auto reference = roundTrip (44100.0, input, 30000);
    for (const auto blockSize : { 1, 3, 32, 441, 4096 })
    {
        const auto output = roundTrip (44100.0, input, blockSize);
        EXPECT_TRUE (std::equal (output.begin(), output.end(), reference.begin())) << "blocks of " << blockSize;
    }
    // Past the latency the stream is the signal, not silence.
    EXPECT_GT (*std::max_element (reference.begin() + 100, reference.end()), 0.3f);
}

TEST (RoundTripResampler, aStartAtATimelinePositionMatchesTheConversionRunFromTheBeginning)
{
    // Played, then a rest long enough for both filters' history to be silent
    // again, then played from position on; each is a start at a different
    // phase of the 147:160 and 1:2 cycles, in blocks that do not divide it.
    constexpr int rest = 600, blockSize = 100;
    for (const auto hostRate : { 44100.0, 96000.0 })
        for (const auto position : { 1000, 1147, 4321, 9999 })
        {
            SCOPED_TRACE (std::to_string ((int) hostRate) + " Hz from " + std::to_string (position));
            const auto length = position + 3000;
            auto input = tones ({ 300.0, 7000.0 }, hostRate, length, 0.4);
            std::fill (input.begin() + position - rest, input.begin() + position, 0.0f);

            // The host stream from start on, through a pair started there, and
            // the inner stream the pair hands on.
            const auto play = [&] (int start, bool tiedToTimeline, std::vector<float>& inner) {
                dsp::RoundTripResampler resampler;
                resampler.prepare (hostRate, 48000.0, 1024);
                if (tiedToTimeline)
                    resampler.startAt (start);
                std::vector<float> output (input.begin() + start, input.end());
                for (size_t from = 0; from < output.size(); from += blockSize)
                {
                    float* channels[1] = { output.data() + from };
                    resampler.process (channels, 1, (int) std::min ((size_t) blockSize, output.size() - from), [&] (float* const* frames, int count) {
                        inner.insert (inner.end(), frames[0], frames[0] + count);
                    });
                }
                return output;
            };

            std::vector<float> continuousInner, startedInner, untiedInner;
            const auto continuous = play (0, true, continuousInner);
            const auto started = play (position, true, startedInner);
            const auto untied = play (position, false, untiedInner);

            // The same frames from position on, to the bit, and the same inner
            // stream: its frames take the same times on the timeline.
            ASSERT_GT (continuousInner.size(), startedInner.size());
            EXPECT_TRUE (std::equal (started.begin(), started.end(), continuous.begin() + position));
            EXPECT_TRUE (std::equal (startedInner.begin(), startedInner.end(),
                                     continuousInner.end() - (std::ptrdiff_t) startedInner.size()));
            EXPECT_GT (*std::max_element (started.begin(), started.end()), 0.3f);

            // A pair started afresh takes its own phase: it differs unless the
            // position falls on the start of a cycle.
            float largest = 0.0f;
            for (size_t frame = 0; frame < untied.size(); ++frame)
                largest = std::max (largest, std::abs (untied[frame] - continuous[(size_t) position + frame]));
            const auto cycle = hostRate == 44100.0 ? 147 : 2;
            if (position % cycle != 0)
                EXPECT_GT (largest, 1.0e-5f);
        }
}

TEST (RoundTripResampler, equalRatesLeaveTheStreamToTheCaller)
{
    dsp::RoundTripResampler resampler;
    resampler.prepare (48000.0, 48000.0, 1024);
    EXPECT_FALSE (resampler.isActive());
    EXPECT_EQ (resampler.latencyFrames(), 0);
}

TEST (RoundTripResampler, processingAllocatesNothing)
{
    dsp::RoundTripResampler resampler;
    resampler.prepare (96000.0, 48000.0, 1024);
    auto left = tones ({ 1000.0 }, 96000.0, 8192, 0.5);
    auto right = left;
    float* channels[2] = { left.data(), right.data() };

    vexmire::test::HeapCounter heap;
    for (const auto blockSize : { 512, 8192, 1 })
        resampler.process (channels, 2, blockSize, [] (float* const* inner, int frames) {
            for (int frame = 0; frame < frames; ++frame)
                inner[1][frame] = -inner[0][frame];
        });
    EXPECT_EQ (heap.operations(), 0u);
}

} // namespace
