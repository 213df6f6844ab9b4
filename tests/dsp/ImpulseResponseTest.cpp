/*
 * Checks dsp::ImpulseResponse against a scalar direct-form convolution and pins down how taps are
 * built from a file or a blob. Each sample is scaled by gainAt48k at 48 kHz, cut to the first 8192
 * samples, stored last-first, and resampled by resampleCatmullRom when the source rate differs.
 * IrProbe opens the outputs and History members, so tests read the history length and index after
 * chosen block sequences. Every input comes from a fixed-seed generator, so runs repeat exactly.
 * runBlocks cuts one input into a case's block sizes and joins channel 0 of each output.
 */
#include "dsp/ImpulseResponse.h"
#include "dsp/Resampler.h"

#include "tests/support/HeapCounter.h"
#include "WavTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class IrProbe : public dsp::ImpulseResponse
{
public:
    using ImpulseResponse::ImpulseResponse;
    using DSP::outputs;
    using History::history;
    using History::historyIndex;
    using History::historyRequiredLength;
};

// 10^−0.9 ≈ 0.1259, which is −18 dB in amplitude: the factor each tap carries at a 48 kHz running
// rate.
const float gainAt48k = static_cast<float> (std::pow (10.0, -0.9));

std::vector<float> noise (size_t count, uint32_t seed)
{
    std::vector<float> samples (count);
    for (auto& sample : samples)
    {
        seed = seed * 1664525u + 1013904223u;
        // Dividing the 32-bit state by 2^32 gives [0, 1), and the scaling maps that to [−1, 1).
        sample = static_cast<float> (static_cast<double> (seed) / 4294967296.0 * 2.0 - 1.0);
    }
    return samples;
}

dsp::IrSampleData sampleData (std::vector<float> samples, double rate)
{
    dsp::IrSampleData data;
    data.samples = std::move (samples);
    data.sampleRate = rate;
    return data;
}

// Runs input through the impulse response in blocks and returns output channel 0.
std::vector<double> runBlocks (dsp::ImpulseResponse& impulseResponse, const std::vector<double>& input,
                               const std::vector<size_t>& blockSizes)
{
    std::vector<double> output;
    size_t position = 0;
    // The caller must make input at least as long as the sum of blockSizes; each block is copied
    // out at its own length.
    for (size_t frames : blockSizes)
    {
        std::vector<double> block (input.begin() + static_cast<std::ptrdiff_t> (position),
                                   input.begin() + static_cast<std::ptrdiff_t> (position + frames));
        double* channels[] = { block.data() };
        double** result = impulseResponse.processFrames (channels, 1, frames);
        output.insert (output.end(), result[0], result[0] + frames);
        position += frames;
    }
    return output;
}

struct ConvolutionCase
{
    const char* name;
    size_t responseLength;
    std::vector<size_t> blockSizes; // the largest first, so the history never grows later
};

std::vector<size_t> repeated (std::vector<size_t> pattern, int times)
{
    std::vector<size_t> sizes;
    for (int i = 0; i < times; ++i)
        sizes.insert (sizes.end(), pattern.begin(), pattern.end());
    return sizes;
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo (const ConvolutionCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class ConvolutionMatchesDirectForm : public ::testing::TestWithParam<ConvolutionCase>
{
};

TEST_P (ConvolutionMatchesDirectForm, outputEqualsScalarReferenceUpToRounding)
{
    const ConvolutionCase& convolutionCase = GetParam();
    const std::vector<float> response = noise (convolutionCase.responseLength, 7);
    IrProbe impulseResponse (sampleData (response, 48000.0), 48000.0);
    // At 48 kHz with at most 8192 samples nothing is resampled or cut, so the tap count equals the
    // response length.
    const std::vector<float>& taps = impulseResponse.getTaps();
    ASSERT_EQ (taps.size(), response.size());

    size_t totalFrames = 0;
    for (size_t frames : convolutionCase.blockSizes)
        totalFrames += frames;
    std::vector<double> input (totalFrames);
    const std::vector<float> inputNoise = noise (totalFrames, 99);
    for (size_t i = 0; i < totalFrames; ++i)
        input[i] = inputNoise[i];

    const std::vector<double> output = runBlocks (impulseResponse, input, convolutionCase.blockSizes);

    // y[n] = Σ gain × response[m] × x[n − m], zeros before the first input.
    const size_t tapCount = taps.size();
    for (size_t n = 0; n < totalFrames; ++n)
    {
        double sum = 0.0;
        double magnitude = 0.0;
        for (size_t m = 0; m < tapCount && m <= n; ++m)
        {
            // Taps are stored reversed, so taps[tapCount−1−m] is response sample m: for m = 0 the
            // newest input meets the first response sample.
            const double term = static_cast<double> (taps[tapCount - 1 - m]) * static_cast<float> (input[n - m]);
            sum += term;
            magnitude += std::fabs (term);
        }
        // The tolerance scales with the sum of |terms| rather than with the result, so heavy
        // cancellation cannot make it too tight. 1e-12 covers a frame whose terms are all zero.
        ASSERT_NEAR (output[n], sum, 1e-6 * magnitude + 1e-12) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P (
    ImpulseResponse, ConvolutionMatchesDirectForm,
    ::testing::Values (
        ConvolutionCase { "singleTap", 1, repeated ({ 5, 1, 17, 64 }, 10) },
        ConvolutionCase { "shortResponseManyRewinds", 300, repeated ({ 64 }, 100) },
        ConvolutionCase { "oddBlockSizes", 1000,
                          [] {
                              // 2000 frames come first because they exceed every later block,
                              // including 1000.
                              std::vector<size_t> sizes = { 2000 };
                              const auto rest = repeated ({ 1, 7, 8, 9, 63, 64, 65, 71, 200, 511, 1000, 3 }, 4);
                              sizes.insert (sizes.end(), rest.begin(), rest.end());
                              return sizes;
                          }() },
        ConvolutionCase { "fullLength", 8192,
                          [] {
                              // 512 leads, and the ragged 100, 37, 448 and 1 that follow are all
                              // smaller.
                              std::vector<size_t> sizes = repeated ({ 512 }, 6);
                              sizes.insert (sizes.end(), { 100, 37, 448, 1 });
                              return sizes;
                          }() },
        // Around the 256-frame partitions of the FFT part and up to the
        // largest host block.
        ConvolutionCase { "fullLengthEveryKindOfHostBlock", 8192, { 8192, 1, 2, 3, 5, 255, 256, 257, 64, 64, 64, 64, 511, 512, 513, 1024, 4095, 4096, 4097, 8192, 1, 8191 } },
        ConvolutionCase { "onePartitionAndOneTap", 257, repeated ({ 300, 1, 100, 255, 256 }, 6) },
        ConvolutionCase { "exactPartitions", 1024, repeated ({ 256, 128, 77 }, 8) }),
    [] (const ::testing::TestParamInfo<ConvolutionCase>& info) { return std::string (info.param.name); });

TEST (ImpulseResponse, unitResponseScalesEveryChannel)
{
    dsp::ImpulseResponse impulseResponse (sampleData ({ 1.0f }, 48000.0), 48000.0);
    ASSERT_EQ (impulseResponse.getTaps().size(), 1u);
    // One sample of 1.0 at 48 kHz leaves the single tap at 10^−0.9.
    EXPECT_FLOAT_EQ (impulseResponse.getTaps()[0], 0.12589254f);

    const std::vector<float> values = noise (100, 3);
    std::vector<double> input (values.begin(), values.end());
    std::vector<double> ignored (100, 42.0);
    double* channels[] = { input.data(), ignored.data(), ignored.data() };
    double** output = impulseResponse.processFrames (channels, 3, 100);
    // Only channel 0 is convolved: every output channel must equal the gain times channel 0, and
    // the 42s in the other inputs never show up.
    for (size_t c = 0; c < 3; ++c)
        for (size_t k = 0; k < 100; ++k)
            ASSERT_EQ (output[c][k], static_cast<double> (gainAt48k * static_cast<float> (input[k])))
                << "channel " << c << " frame " << k;
}

TEST (ImpulseResponse, fileAtTheRunningRateIsTruncatedScaledAndReversed)
{
    const std::vector<float> samples = noise (24000, 11);
    wavtest::TemporaryFolder folder;
    const std::string path = folder.write ("cab.wav", wavtest::floatWav (samples, 48000));

    IrProbe impulseResponse (path.c_str(), 48000.0);
    EXPECT_EQ (impulseResponse.getLoadStatus(), 0);
    const auto& taps = impulseResponse.getTaps();
    // A 24000-sample file keeps its first 8192 samples, and the required past is one less than the
    // tap count.
    ASSERT_EQ (taps.size(), 8192u);
    EXPECT_EQ (impulseResponse.historyRequiredLength, 8191u);
    for (size_t i = 0; i < taps.size(); ++i)
        ASSERT_EQ (taps[8191 - i], gainAt48k * samples[i]) << "sample " << i;
}

TEST (ImpulseResponse, factoryBlobKeepsItsFirst8192Samples)
{
    const std::vector<float> samples = noise (9600, 5);
    // Blob layout: an 8-byte double rate, then one 4-byte float per sample.
    std::vector<uint8_t> blob (8 + 4 * samples.size());
    const double rate = 48000.0;
    std::memcpy (blob.data(), &rate, 8); // the host is little-endian, like the blob
    std::memcpy (blob.data() + 8, samples.data(), 4 * samples.size());
    const dsp::IrSampleData data = dsp::readIrSampleBlob (blob.data(), blob.size());

    IrProbe impulseResponse (data, data.sampleRate);
    const auto& taps = impulseResponse.getTaps();
    ASSERT_EQ (taps.size(), 8192u);
    for (size_t i = 0; i < taps.size(); ++i)
        ASSERT_EQ (taps[8191 - i], gainAt48k * samples[i]) << "sample " << i;
}

struct ResampleCase
{
    int32_t fileRate;
    size_t fileSamples;
    size_t resampledSamples;
    size_t tapCount;
};

// The whole source, padded and resampled: what the taps must begin with, even
// though the impulse response reads only the start of a long file.
std::vector<float> resampledWhole (const std::vector<float>& source, double sourceRate)
{
    // One zero sample is padded at each end before resampling the whole file; the taps must equal
    // the start of that result.
    std::vector<float> padded (1, 0.0f);
    padded.insert (padded.end(), source.begin(), source.end());
    padded.push_back (0.0f);
    std::vector<float> resampled;
    dsp::resampleCatmullRom (padded, sourceRate, 48000.0, 0.0, resampled);
    return resampled;
}

TEST (ImpulseResponse, fileAtAnotherRateIsResampledToTheRunningRate)
{
    // The long files at rates above, equal to and below the running rate are
    // read only in part; their taps still match the whole file resampled.
    const ResampleCase cases[] = { { 44100, 1000, 1089, 1089 }, { 96000, 24000, 12001, 8192 }, { 24000, 3, 6, 6 }, { 44100, 100000, 108844, 8192 }, { 48000, 100000, 100000, 8192 }, { 8000, 30000, 180001, 8192 }, { 192000, 70001, 17501, 8192 } };
    for (const auto& resampleCase : cases)
    {
        SCOPED_TRACE (resampleCase.fileRate);
        const auto source = noise (resampleCase.fileSamples, 2);
        wavtest::TemporaryFolder folder;
        const std::string path = folder.write ("cab.wav", wavtest::floatWav (source, resampleCase.fileRate));
        IrProbe impulseResponse (path.c_str(), 48000.0);
        EXPECT_EQ (impulseResponse.getLoadStatus(), 0);
        // At the running rate nothing is resampled, so the source is compared as it is.
        const auto expected = resampleCase.fileRate == 48000 ? source : resampledWhole (source, resampleCase.fileRate);
        ASSERT_EQ (expected.size(), resampleCase.resampledSamples);
        const auto& taps = impulseResponse.getTaps();
        ASSERT_EQ (taps.size(), resampleCase.tapCount);
        EXPECT_EQ (impulseResponse.historyRequiredLength, resampleCase.tapCount - 1);
        // The gain follows the running rate only.
        for (size_t i = 0; i < taps.size(); ++i)
            ASSERT_EQ (taps[taps.size() - 1 - i], gainAt48k * expected[i]) << "sample " << i;
    }
}

TEST (ImpulseResponse, gainFollowsTheRunningRate)
{
    dsp::ImpulseResponse impulseResponse (sampleData ({ 0.5f }, 96000.0), 96000.0);
    ASSERT_EQ (impulseResponse.getTaps().size(), 1u);
    // Expected tap: 10^−0.9 × 0.5 (the sample) × 0.5, so at 96 kHz the gain is half of gainAt48k.
    EXPECT_EQ (impulseResponse.getTaps()[0], static_cast<float> (std::pow (10.0, -0.9) * 0.5) * 0.5f);
}

TEST (ImpulseResponse, unusableRunningRateBuildsNoTaps)
{
    for (double rate : { 0.0, -48000.0, std::nan ("") })
    {
        // Zero, negative and NaN running rates all leave the tap list empty.
        dsp::ImpulseResponse impulseResponse (sampleData ({ 0.5f, 0.25f, 0.125f }, rate), rate);
        EXPECT_TRUE (impulseResponse.getTaps().empty()) << rate;
    }
}

TEST (ImpulseResponse, zeroChannelsAreRefusedWhenReservedAndRunNothingInABlock)
{
    IrProbe impulseResponse (sampleData ({ 1.0f, 0.5f }, 48000.0), 48000.0);
    try
    {
        // reserveFrames must throw std::runtime_error for zero channels, with exactly this
        // message.
        impulseResponse.reserveFrames (0, 16);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ (error.what(), "Zero channels?");
    }

    // A block of no channels outputs nothing and leaves the past input alone:
    // the next block still hears the sample before it.
    std::vector<double> input (16, 0.0);
    input.back() = 1.0;
    double* channels[] = { input.data() };
    impulseResponse.processFrames (channels, 1, 16);
    impulseResponse.processFrames (channels, 0, 16);
    EXPECT_TRUE (impulseResponse.outputs.empty());

    std::vector<double> silence (16, 0.0);
    double* next[] = { silence.data() };
    const double* output = impulseResponse.processFrames (next, 1, 16)[0];
    // The 1.0 from the block before meets the second response sample: 0.12589254 × 0.5 ≈ 0.0629.
    // It shows that the zero-channel call left the history untouched.
    EXPECT_NEAR (output[0], 0.12589254 * 0.5, 1e-7);
}

struct SilentCase
{
    const char* name;
    wavtest::Bytes file; // empty: no file at all
    int loadStatus;
};

TEST (ImpulseResponse, responseWithoutTapsOutputsSilence)
{
    // A stereo file and a missing file report statuses 10 and 1, while empty data and unusable
    // rates load with status 0. Every case ends with no taps.
    const std::vector<SilentCase> cases = {
        { "stereo", wavtest::floatWav ({ 0.5f, 0.5f }, 48000, 2), 10 },
        { "emptyData", wavtest::floatWav ({}, 48000), 0 },
        { "rateZero", wavtest::floatWav ({ 0.5f, 0.25f }, 0), 0 },
        { "negativeRate", wavtest::floatWav ({ 0.5f, 0.25f }, -48000), 0 },
        { "missingFile", {}, 1 },
    };
    for (const auto& silentCase : cases)
    {
        SCOPED_TRACE (silentCase.name);
        wavtest::TemporaryFolder folder;
        const std::string path = silentCase.file.empty() ? folder.pathOf ("absent.wav")
                                                         : folder.write ("cab.wav", silentCase.file);
        ::testing::internal::CaptureStderr();
        dsp::ImpulseResponse impulseResponse (path.c_str(), 48000.0);
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ (impulseResponse.getLoadStatus(), silentCase.loadStatus);
        EXPECT_TRUE (impulseResponse.getTaps().empty());

        // Silence is expected for a full block, an empty one and an odd one, on both channels.
        for (size_t frames : { size_t { 64 }, size_t { 0 }, size_t { 7 } })
        {
            std::vector<double> input (frames, 0.75);
            double* channels[] = { input.data(), input.data() };
            double** output = impulseResponse.processFrames (channels, 2, frames);
            for (size_t c = 0; c < 2; ++c)
                for (size_t k = 0; k < frames; ++k)
                    ASSERT_EQ (output[c][k], 0.0);
        }
    }
}

TEST (ImpulseResponse, longerBlockForgetsPastInput)
{
    const auto tailAfter = [] (size_t secondBlockFrames) {
        // 100 taps of 1.0 make the first output of the silent block carry the tail of the 512 loud
        // frames.
        dsp::ImpulseResponse impulseResponse (sampleData (std::vector<float> (100, 1.0f), 48000.0), 48000.0);
        std::vector<double> ones (512, 1.0);
        double* loud[] = { ones.data() };
        impulseResponse.processFrames (loud, 1, 512);
        std::vector<double> silence (secondBlockFrames, 0.0);
        double* quiet[] = { silence.data() };
        return impulseResponse.processFrames (quiet, 1, secondBlockFrames)[0][0];
    };
    EXPECT_NE (tailAfter (512), 0.0) << "a block of the same size hears the past";
    // 10000 frames force the history to grow, and growth zero-fills it, so the loud past is gone.
    EXPECT_EQ (tailAfter (10000), 0.0) << "the history grew and was cleared";
}

struct RewindCase
{
    const char* name;
    size_t responseLength;
    std::vector<size_t> blockSizes;
    size_t historyLength;
    size_t finalIndex;
};

TEST (ImpulseResponse, blockReachingTheHistoryEndIsWrittenAfterARewind)
{
    // A block is written in place while index + frames stays below the history length. Otherwise
    // the required past is shifted to the front first. In the third case, 4 taps keep a past of 3,
    // and 3 + 10 × 40 = 403. The tenth block finds the index at 363 + 40 = 403, shifts it back to
    // 3 and ends at 43.
    const std::vector<RewindCase> cases = {
        // 9 × 512 = 4608, and 4608 + 512 = 5120 is not below the length.
        { "rewindAtEquality", 1, repeated ({ 512 }, 10), 5120, 512 },
        // 8 × 512 + 511 = 4607, and 4607 + 512 = 5119 still fits.
        { "oneShortOfEquality", 1, [] { auto s = repeated({512}, 8); s.insert(s.end(), {511, 512}); return s; }(), 5120,
          5119 },
        { "rewindKeepsRequiredPast", 4, repeated ({ 40 }, 10), 403, 43 },
    };
    for (const auto& rewindCase : cases)
    {
        SCOPED_TRACE (rewindCase.name);
        IrProbe impulseResponse (sampleData (std::vector<float> (rewindCase.responseLength, 1.0f), 48000.0), 48000.0);
        std::vector<double> input (512, 0.5);
        double* channels[] = { input.data() };
        for (size_t frames : rewindCase.blockSizes)
            impulseResponse.processFrames (channels, 1, frames);
        EXPECT_EQ (impulseResponse.history.size(), rewindCase.historyLength);
        EXPECT_EQ (impulseResponse.historyIndex, rewindCase.finalIndex);
    }
}

TEST (ImpulseResponse, blockSizesAlreadySeenDoNotAllocate)
{
    dsp::ImpulseResponse impulseResponse (sampleData (noise (8192, 1), 48000.0), 48000.0);
    std::vector<double> input (8192, 0.25);
    double* channels[] = { input.data() };
    // 8192 comes first, so the history reaches its final size during warm-up.
    const size_t sizes[] = { 8192, 512, 64, 1, 4096, 8192, 333 };
    for (size_t frames : sizes)
        impulseResponse.processFrames (channels, 1, frames);

    vexmire::test::HeapCounter heap;
    for (int pass = 0; pass < 3; ++pass)
        for (size_t frames : sizes)
            impulseResponse.processFrames (channels, 1, frames);
    // After warm-up, three more passes over block sizes already seen must make no heap allocation
    // while heap exists.
    EXPECT_EQ (heap.allocations(), 0u);
}

} // namespace
