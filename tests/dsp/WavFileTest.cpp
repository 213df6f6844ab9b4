/*
 * Checks dsp::wavfile::readMonoWav against WAV files built in memory, each case fixing the result
 * code, the exact standard-error line, the samples and what becomes of the sample rate. Every
 * table case runs twice, once from a temporary file path and once from a binary string stream, and
 * both runs go through expectResult, so the two overloads must agree. Samples start as { 7 } and
 * the rate as a sentinel, so a test sees whether the reader wrote them. Further tests cover
 * bit-exact float data, the allowance for short data chunks, special files that must not block,
 * bounded chunk walks over endless zeros and the sample-limit callback.
 */
#include "dsp/WavFile.h"

#include "WavTestFiles.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using dsp::wavfile::WavReadResult;
using wavtest::Bytes;
using wavtest::WavLayout;

// The reader must leave this value alone in every case whose sampleRate is nullopt, because those
// fail before the rate is stored.
constexpr double untouchedRate = -12345.0;

// One table row: the bytes to read and everything the reader is expected to produce from them.
struct WavCase
{
    // Also used as the gtest name suffix, so it must be unique within its suite and made only of
    // letters, digits and underscores.
    const char* name;
    Bytes file;
    WavReadResult result;
    std::string message; // the whole line on standard error, without its newline
    std::vector<float> samples; // expected on Success
    std::optional<double> sampleRate; // expected rate; nullopt: left untouched
};

// A layout with the default mono, 48000 Hz, tag 1 header, where only the bit depth and the data
// body are chosen.
WavLayout pcm (int16_t bits, Bytes data)
{
    WavLayout layout;
    layout.bitsPerSample = bits;
    layout.data = std::move (data);
    return layout;
}

// Applies change to a copy of layout; the table's lambdas convert to this function pointer because
// they capture nothing.
WavLayout with (WavLayout layout, void (*change) (WavLayout&))
{
    change (layout);
    return layout;
}

// The characters without a terminating zero, as chunk ids and form types need them.
Bytes text (const char* characters)
{
    Bytes bytes;
    wavtest::appendText (bytes, characters);
    return bytes;
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// Four little-endian bytes, the width of every RIFF size field used here.
Bytes le32 (uint32_t value)
{
    Bytes bytes;
    wavtest::appendLittleEndian (bytes, value, 4);
    return bytes;
}

std::vector<WavCase> wavCases()
{
    // 16384 / 32768 gives 0.5, -32768 gives -1.0 and 32767 / 32768 gives 0.999969482421875, the
    // values expected throughout the table.
    const Bytes pcm16 = wavtest::pcm16Samples ({ 16384, -32768, 32767 });
    // A RIFF header whose size covers only the form type, with no chunk after it.
    const Bytes riffWaveOnly = concat ({ text ("RIFF"), le32 (4), text ("WAVE") });

    // The 24-bit bytes decode as 0x800000 = -1.0, 0x400000 = 0.5 and 0xFFFFFF = -2^-23; the 32-bit
    // ones as 2^30 / 2^31 = 0.5 and 0x80000000 = -1.0. In oddDataSizeDropsPartialSample 0x4000
    // gives 0.5, 0xC000 gives -0.5 and the lone 0x7F is dropped; shortDataChunkReadsAsZeros
    // declares 8 bytes but holds 2, giving four samples with three zeros. Failures with a nullopt
    // rate stop before the rate is stored and those with 48000 after it, which pins down the order
    // of the reader's checks.
    return {
        { "pcm16", wavtest::wavBytes (pcm (16, pcm16)), WavReadResult::Success, "", { 0.5f, -1.0f, 0.999969482421875f }, 48000.0 },
        { "pcm24", wavtest::wavBytes (pcm (24, { 0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF })), WavReadResult::Success, "", { -1.0f, 0.5f, -std::ldexp (1.0f, -23) }, 48000.0 },
        { "pcm32", wavtest::wavBytes (pcm (32, concat ({ le32 (1u << 30), le32 (0x80000000u) }))), WavReadResult::Success, "", { 0.5f, -1.0f }, 48000.0 },
        { "oddListChunkIsSkippedWithItsPad",
          wavtest::wavBytes (with (pcm (16, pcm16), [] (WavLayout& l) {
              // The seven-byte LIST body gets one zero pad byte from appendChunk, so the reader
              // must skip eight bytes to land on the data chunk.
              wavtest::appendChunk (l.chunksBeforeData, "LIST", { 1, 2, 3, 4, 5, 6, 7 });
          })),
          WavReadResult::Success,
          "",
          { 0.5f, -1.0f, 0.999969482421875f },
          48000.0 },
        { "unknownChunkBeforeRiffIsSkipped", concat ({ text ("JUNK"), le32 (3), { 9, 9, 9, 0 }, wavtest::wavBytes (pcm (16, pcm16)) }), WavReadResult::Success, "", { 0.5f, -1.0f, 0.999969482421875f }, 48000.0 },
        { "formatChunkOf18Bytes", wavtest::wavBytes (with (pcm (16, pcm16), [] (WavLayout& l) { l.formatExtra = { 0, 0 }; })), WavReadResult::Success, "", { 0.5f, -1.0f, 0.999969482421875f }, 48000.0 },
        { "oddDataSizeDropsPartialSample", wavtest::wavBytes (pcm (16, { 0x00, 0x40, 0x00, 0xC0, 0x7F })), WavReadResult::Success, "", { 0.5f, -0.5f }, 48000.0 },
        { "emptyDataChunk", wavtest::wavBytes (pcm (16, {})), WavReadResult::Success, "", {}, 48000.0 },
        { "shortDataChunkReadsAsZeros", wavtest::wavBytes (with (pcm (16, { 0x00, 0x40 }), [] (WavLayout& l) { l.declaredDataSize = 8; })), WavReadResult::Success, "", { 0.5f, 0.0f, 0.0f, 0.0f }, 48000.0 },
        { "rateIsTakenAsItIs", wavtest::wavBytes (with (pcm (16, {}), [] (WavLayout& l) { l.sampleRate = -44100; })), WavReadResult::Success, "", {}, -44100.0 },
        { "fileStartingWithoutRiff", concat ({ text ("WAVE"), le32 (0) }), WavReadResult::NotRiff, "Error: File does not start with expected RIFF chunk. GotWAVE instead.", {}, std::nullopt },
        { "formTypeNotWave", concat ({ text ("RIFF"), le32 (4), text ("AVI ") }), WavReadResult::NotWave, "Error: Files' second chunk (format) is not expected WAV. GotAVI  instead.", {}, std::nullopt },
        { "truncatedFormTypePrintsUpToZeroByte", concat ({ text ("RIFF"), le32 (4), text ("WA") }), WavReadResult::NotWave, "Error: Files' second chunk (format) is not expected WAV. GotWA instead.", {}, std::nullopt },
        { "dataWhereFormatBelongs", concat ({ riffWaveOnly, text ("data"), le32 (0) }), WavReadResult::MissingFmt, "Error: Invalid WAV file missing expected fmt section; got data instead.", {}, std::nullopt },
        { "onlyRiffHeader", riffWaveOnly, WavReadResult::InvalidFile, "Error while reading for next chunk.", {}, std::nullopt },
        { "tooShortToHoldAnId", text ("RI"), WavReadResult::InvalidFile, "Error while reading for next chunk.", {}, std::nullopt },
        { "formatChunkOf12Bytes", concat ({ riffWaveOnly, text ("fmt "), le32 (12), Bytes (12, 0) }), WavReadResult::InvalidFile, "WAV chunk 1 size is 12, which is smaller than the requried 16 to fit the expected information.", {}, std::nullopt },
        { "aLaw", wavtest::wavBytes (with (pcm (8, {}), [] (WavLayout& l) { l.formatTag = 6; })), WavReadResult::UnsupportedALaw, "Error: Unsupported WAV format detected. (Got: A-law)", {}, std::nullopt },
        { "muLaw", wavtest::wavBytes (with (pcm (8, {}), [] (WavLayout& l) { l.formatTag = 7; })), WavReadResult::UnsupportedMuLaw, "Error: Unsupported WAV format detected. (Got: mu-law)", {}, std::nullopt },
        { "extensible", wavtest::wavBytes (with (pcm (16, {}), [] (WavLayout& l) { l.formatTag = 0xFFFE; })), WavReadResult::UnsupportedExtensible, "Error: Unsupported WAV format detected. (Got: Extensible)", {}, std::nullopt },
        { "unknownFormatTag", wavtest::wavBytes (with (pcm (4, {}), [] (WavLayout& l) { l.formatTag = 2; })), WavReadResult::InvalidFile, "Error: Unsupported WAV format detected. (Got unknown format 2)", {}, std::nullopt },
        { "stereoIsRefusedBeforeTheRate", wavtest::wavBytes (with (pcm (16, pcm16), [] (WavLayout& l) { l.channels = 2; })), WavReadResult::NotMono, "Require mono (using for IR loading)", {}, std::nullopt },
        { "noChannels", wavtest::wavBytes (with (pcm (16, pcm16), [] (WavLayout& l) { l.channels = 0; })), WavReadResult::NotMono, "Require mono (using for IR loading)", {}, std::nullopt },
        { "pcm8IsRefusedAfterTheRate", wavtest::wavBytes (pcm (8, { 1, 2, 3 })), WavReadResult::UnsupportedBitsPerSample, "Error: Unsupported bits per sample for PCM files: 8", {}, 48000.0 },
        { "float64", wavtest::wavBytes (with (pcm (64, {}), [] (WavLayout& l) { l.formatTag = 3; })), WavReadResult::UnsupportedBitsPerSample, "Error: Unsupported bits per sample for IEEE files: 64", {}, 48000.0 },
        { "noDataAfterFormat", concat ({ riffWaveOnly, text ("fmt "), le32 (16), wavtest::formatChunkBody (pcm (16, {})) }), WavReadResult::InvalidFile, "Error while reading for next chunk.", {}, 48000.0 },
        { "secondFormatChunkInsteadOfData", concat ({ riffWaveOnly, text ("fmt "), le32 (16), wavtest::formatChunkBody (pcm (16, {})), text ("fmt "), le32 (0) }), WavReadResult::InvalidFile, "Error: Invalid WAV file", {}, 48000.0 },
        { "dataSizeOf2To31OrMore", wavtest::wavBytes (with (pcm (16, pcm16), [] (WavLayout& l) { l.declaredDataSize = 0xFFFFFFFEu; })), WavReadResult::InvalidFile, "Error: WAV data chunk declares 4294967294 bytes, more than the file can back (6 left).", {}, 48000.0 },
        { "dataSizeFarBeyondTheFile", wavtest::wavBytes (with (pcm (24, pcm16), [] (WavLayout& l) {
              // Missing bytes come to one more than maxMissingDataBytes, just past what
              // dataShortByUpToTheAllowanceReadsAsZeros accepts; the expected text hardcodes
              // 1048583, so it matches only while that constant is 1048576.
              l.declaredDataSize = 6 + dsp::wavfile::maxMissingDataBytes + 1;
          })),
          WavReadResult::InvalidFile,
          "Error: WAV data chunk declares 1048583 bytes, more than the file can back (6 left).",
          {},
          48000.0 },
    };
}

// RIFF pads every chunk body of odd size with one byte: odd chunks before and
// after "fmt " and "data", an odd format chunk and an odd data chunk, alone
// and together. Each file loads with its samples.
std::vector<WavCase> oddChunkCases()
{
    // The same three 16-bit samples and values as in wavCases.
    const Bytes pcm16 = wavtest::pcm16Samples ({ 16384, -32768, 32767 });
    const std::vector<float> pcm16Values = { 0.5f, -1.0f, 0.999969482421875f };
    // Three 24-bit samples: a data chunk of 9 bytes.
    const Bytes pcm24 = { 0x00, 0x00, 0x80, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF };
    // 0x800000 is -1.0, 0x400000 is 0.5 and 0xFFFFFF is one step below zero, -2^-23.
    const std::vector<float> pcm24Values = { -1.0f, 0.5f, -std::ldexp (1.0f, -23) };

    // Builds a whole chunk whose size body bytes count up from 0xA0, with appendChunk adding the
    // pad byte when size is odd.
    const auto chunk = [] (const char* id, size_t size) {
        Bytes bytes;
        Bytes body (size);
        for (size_t i = 0; i < size; ++i)
            body[i] = static_cast<uint8_t> (0xA0 + i);
        wavtest::appendChunk (bytes, id, body);
        return bytes;
    };
    // Places the given chunks around fmt and data and lets wavBytes compute the RIFF size, so each
    // variation differs from a plain file only in its odd parts.
    const auto odd = [&] (WavLayout layout, Bytes beforeFormat, Bytes formatExtra, Bytes beforeData, Bytes afterData) {
        layout.chunksBeforeFormat = std::move (beforeFormat);
        layout.formatExtra = std::move (formatExtra);
        layout.chunksBeforeData = std::move (beforeData);
        layout.chunksAfterData = std::move (afterData);
        return wavtest::wavBytes (layout);
    };
    // Every odd-chunk case expects success at the layout's default 48000 Hz and no standard-error
    // output.
    const auto success = [] (const char* name, Bytes file, std::vector<float> samples) {
        return WavCase { name, std::move (file), WavReadResult::Success, "", std::move (samples), 48000.0 };
    };

    // A formatExtra of { 0 } makes a 17-byte format chunk, and { 1, 0, 7 } or { 5, 0, 1 } a
    // 19-byte one, each followed by a pad byte; the nine-byte 24-bit data chunk is padded by
    // wavBytes only when chunks follow it.
    return {
        success ("oddChunkBeforeFormat", odd (pcm (16, pcm16), chunk ("JUNK", 7), {}, {}, {}), pcm16Values),
        success ("oneByteChunkBeforeFormat", odd (pcm (16, pcm16), chunk ("bext", 1), {}, {}, {}), pcm16Values),
        success ("formatChunkOf17Bytes", odd (pcm (16, pcm16), {}, { 0 }, {}, {}), pcm16Values),
        success ("formatChunkOf19Bytes", odd (pcm (16, pcm16), {}, { 1, 0, 7 }, {}, {}), pcm16Values),
        success ("oddFormatChunkThenOddChunk", odd (pcm (16, pcm16), {}, { 0 }, chunk ("LIST", 5), {}), pcm16Values),
        success ("oddChunksInARowBeforeData", odd (pcm (16, pcm16), {}, {}, concat ({ chunk ("fact", 1), chunk ("LIST", 3), chunk ("cue ", 9) }), {}), pcm16Values),
        success ("oddDataChunkThenOddChunk", odd (pcm (24, pcm24), {}, {}, {}, chunk ("LIST", 7)), pcm24Values),
        success ("oddChunkAfterEvenData", odd (pcm (16, pcm16), {}, {}, {}, chunk ("id3 ", 11)), pcm16Values),
        success ("oddEverywhere",
                 odd (pcm (24, pcm24), chunk ("JUNK", 3), { 5, 0, 1 }, concat ({ chunk ("fact", 1), chunk ("LIST", 13) }), chunk ("LIST", 1)),
                 pcm24Values),
    };
}

// Failure messages name the case instead of dumping its bytes.
void PrintTo (const WavCase& testCase, std::ostream* stream)
{
    *stream << testCase.name;
}

class WavReaderCases : public ::testing::TestWithParam<WavCase>
{
};

// Shared by both read overloads, so a file and a stream holding the same bytes must give the same
// result, text, samples and rate.
void expectResult (const WavCase& wavCase, WavReadResult result, const std::string& errorOutput,
                   const std::vector<float>& samples, double sampleRate)
{
    EXPECT_EQ (result, wavCase.result);
    // The reader prints the message followed by a newline; an empty message means standard error
    // must stay empty.
    EXPECT_EQ (errorOutput, wavCase.message.empty() ? "" : wavCase.message + "\n");
    if (wavCase.result == WavReadResult::Success)
    {
        // ASSERT stops before the loop when the counts differ, since the loop indexes the expected
        // vector by the read vector's size.
        ASSERT_EQ (samples.size(), wavCase.samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ (samples[i], wavCase.samples[i]) << "sample " << i;
    }
    else
    {
        // The caller's vector starts as { 7.0f }, so any clearing or partial write on failure
        // shows here.
        EXPECT_EQ (samples, std::vector<float> ({ 7.0f })) << "samples are written only on success";
    }
    // A nullopt rate maps to the sentinel, so such failures demand an untouched rate, while the
    // others demand 48000 or the file's own value.
    EXPECT_EQ (sampleRate, wavCase.sampleRate.value_or (untouchedRate));
}

TEST_P (WavReaderCases, readsFileFromPathAsSpecified)
{
    const WavCase& wavCase = GetParam();
    wavtest::TemporaryFolder folder;
    // The file lives in its own temporary folder, removed together with folder at the end of the
    // test.
    const std::string path = folder.write ("case.wav", wavCase.file);

    std::vector<float> samples = { 7.0f };
    double sampleRate = untouchedRate;
    ::testing::internal::CaptureStderr();
    // Standard error is captured around only this call, so the comparison sees the reader's output
    // alone.
    const WavReadResult result = dsp::wavfile::readMonoWav (path.c_str(), samples, sampleRate);
    const std::string errorOutput = ::testing::internal::GetCapturedStderr();
    expectResult (wavCase, result, errorOutput, samples, sampleRate);
}

TEST_P (WavReaderCases, readsFileFromStreamLikeFromPath)
{
    const WavCase& wavCase = GetParam();
    // The same bytes as a binary stream, so the stream overload is checked without any file on
    // disk.
    std::istringstream stream (std::string (wavCase.file.begin(), wavCase.file.end()), std::ios::binary);

    std::vector<float> samples = { 7.0f };
    double sampleRate = untouchedRate;
    ::testing::internal::CaptureStderr();
    const WavReadResult result = dsp::wavfile::readMonoWav (stream, samples, sampleRate);
    const std::string errorOutput = ::testing::internal::GetCapturedStderr();
    expectResult (wavCase, result, errorOutput, samples, sampleRate);
}

// Case names become test names; both suites share the fixture but get separate prefixes.
INSTANTIATE_TEST_SUITE_P (WavFile, WavReaderCases, ::testing::ValuesIn (wavCases()),
                          [] (const ::testing::TestParamInfo<WavCase>& info) { return std::string (info.param.name); });
INSTANTIATE_TEST_SUITE_P (OddChunks, WavReaderCases, ::testing::ValuesIn (oddChunkCases()),
                          [] (const ::testing::TestParamInfo<WavCase>& info) { return std::string (info.param.name); });

TEST (WavFile, floatSamplesComeBackBitForBit)
{
    // Negative zero compares equal to positive zero and a NaN never equals itself, so this test
    // compares bit patterns rather than values.
    const std::vector<float> stored = { 0.25f, -0.0f, std::numeric_limits<float>::denorm_min(),
                                        std::numeric_limits<float>::infinity(), 3.5f, -1.0e-30f };
    Bytes file = wavtest::floatWav (stored, 44100);
    // A NaN with a payload, appended by hand so no float conversion touches it.
    const size_t dataSizeOffset = file.size() - 4 * stored.size() - 4;
    // Data is the last chunk, so its size field sits four bytes before the six stored samples;
    // these four appended bytes become a seventh sample.
    wavtest::appendLittleEndian (file, 0x7FC12345u, 4);
    // Only the low byte of the size changes: 4 * 7 = 28 fits in it, and the old size 24 had zero
    // upper bytes.
    file[dataSizeOffset] = static_cast<uint8_t> (4 * (stored.size() + 1));
    wavtest::TemporaryFolder folder;
    const std::string path = folder.write ("float.wav", file);

    std::vector<float> samples;
    double sampleRate = 0.0;
    ASSERT_EQ (dsp::wavfile::readMonoWav (path.c_str(), samples, sampleRate), WavReadResult::Success);
    EXPECT_EQ (sampleRate, 44100.0);
    ASSERT_EQ (samples.size(), stored.size() + 1);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ (std::memcmp (&samples[i], &stored[i], sizeof (float)), 0) << "sample " << i;
    uint32_t nanBits;
    // Reads the bits directly, because a NaN compared by value always fails.
    std::memcpy (&nanBits, &samples.back(), sizeof nanBits);
    EXPECT_EQ (nanBits, 0x7FC12345u);
}

TEST (WavFile, missingFileReportsOpenFailure)
{
    wavtest::TemporaryFolder folder;
    std::vector<float> samples;
    double sampleRate = untouchedRate;
    ::testing::internal::CaptureStderr();
    // absent.wav is only a name inside the new folder; nothing is created there.
    const auto result = dsp::wavfile::readMonoWav (folder.pathOf ("absent.wav").c_str(), samples, sampleRate);
    EXPECT_EQ (::testing::internal::GetCapturedStderr(), "Error opening WAV file\n");
    EXPECT_EQ (result, WavReadResult::OpenFailed);
    EXPECT_EQ (sampleRate, untouchedRate);
}

// Missing exactly maxMissingDataBytes is accepted and filled with zeros, while
// dataSizeFarBeyondTheFile shows that one byte more is refused.
TEST (WavFile, dataShortByUpToTheAllowanceReadsAsZeros)
{
    WavLayout layout = pcm (16, { 0x00, 0x40 });
    layout.declaredDataSize = 2 + static_cast<int64_t> (dsp::wavfile::maxMissingDataBytes);
    const Bytes file = wavtest::wavBytes (layout);
    std::istringstream stream (std::string (file.begin(), file.end()), std::ios::binary);

    std::vector<float> samples;
    double sampleRate = 0.0;
    ASSERT_EQ (dsp::wavfile::readMonoWav (stream, samples, sampleRate), WavReadResult::Success);
    // One real sample plus maxMissingDataBytes / 2 zero samples of two bytes each.
    ASSERT_EQ (samples.size(), 1 + dsp::wavfile::maxMissingDataBytes / 2);
    EXPECT_EQ (samples[0], 0.5f);
    // ASSERT stops at the first nonzero sample instead of reporting each of the many that could
    // follow.
    for (size_t i = 1; i < samples.size(); ++i)
        ASSERT_EQ (samples[i], 0.0f) << "sample " << i;
}

// Reads path on another thread; a reader that blocks shows as a timeout.
std::optional<WavReadResult> readWithin (const std::string& path, std::chrono::seconds limit)
{
    // The lambda copies path, so the thread does not depend on the caller's string; standard error
    // is captured and dropped there to keep refusal lines out of the log.
    auto reading = std::async (std::launch::async, [path] {
        std::vector<float> samples;
        double sampleRate = 0.0;
        ::testing::internal::CaptureStderr();
        const auto result = dsp::wavfile::readMonoWav (path.c_str(), samples, sampleRate);
        ::testing::internal::GetCapturedStderr();
        return result;
    });
    // wait_for returns as soon as the read ends, so the limit costs time only when the reader
    // hangs.
    if (reading.wait_for (limit) == std::future_status::ready)
        return reading.get();

    // A reader blocked in opening a named pipe returns once a writer opens it;
    // the future waits for the reading thread when it goes.
    const int writer = ::open (path.c_str(), O_WRONLY | O_NONBLOCK);
    // O_NONBLOCK keeps this open from waiting itself: on a FIFO it succeeds only while a reader
    // has it open, and for other paths a failure is simply ignored.
    if (writer >= 0)
        ::close (writer);
    // nullopt marks a timeout, which the callers treat as a blocked reader.
    return std::nullopt;
}

TEST (WavFile, specialFilesAreRefusedWithoutBlocking)
{
    wavtest::TemporaryFolder folder;
    const std::string pipe = folder.pathOf ("pipe.wav");
    // Opening a FIFO for reading waits for a writer, /dev/zero never ends and a directory holds no
    // file data; each path must come back OpenFailed.
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0600), 0);
    const std::string zeros = folder.pathOf ("x.wav");
    // x.wav is a symlink to /dev/zero, so a refusal must judge the file the link resolves to, not
    // the link itself.
    ASSERT_EQ (::symlink ("/dev/zero", zeros.c_str()), 0);
    const std::string directory = folder.pathOf ("folder.wav");
    std::filesystem::create_directory (directory);

    for (const auto& path : { pipe, zeros, directory })
    {
        SCOPED_TRACE (path);
        // Ten seconds per path; a timeout fails the test instead of hanging it.
        const auto result = readWithin (path, std::chrono::seconds (10));
        ASSERT_TRUE (result.has_value()) << "the reader blocked";
        EXPECT_EQ (*result, WavReadResult::OpenFailed);
    }
}

// Counterpart of the /dev/zero link: a symlink that leads to a regular file is read normally.
TEST (WavFile, symlinkToARegularFileIsRead)
{
    wavtest::TemporaryFolder folder;
    const std::string target = folder.write ("real.wav", wavtest::floatWav ({ 0.25f }, 48000));
    const std::string link = folder.pathOf ("link.wav");
    ASSERT_EQ (::symlink (target.c_str(), link.c_str()), 0);

    std::vector<float> samples;
    double sampleRate = 0.0;
    ASSERT_EQ (dsp::wavfile::readMonoWav (link.c_str(), samples, sampleRate), WavReadResult::Success);
    EXPECT_EQ (samples, std::vector<float> ({ 0.25f }));
}

// Zeros without end, and counts what is read: a stream like /dev/zero.
class EndlessZeros : public std::streambuf
{
public:
    // Counts whole 4096-byte refills handed out, not bytes the reader consumed, so it can run
    // ahead of the real reading by up to one buffer.
    size_t bytesRead = 0;

protected:
    // Called when the get area is used up; it points the area at the same zero buffer again and
    // never reports end of file.
    int_type underflow() override
    {
        bytesRead += zeros.size();
        setg (zeros.data(), zeros.data(), zeros.data() + zeros.size());
        return traits_type::to_int_type (0);
    }

private:
    std::array<char, 4096> zeros {};
};

TEST (WavFile, chunkWalkOverZerosEndsAfterBoundedReading)
{
    EndlessZeros zeros;
    std::istream stream (&zeros);
    char id[4];
    // skipToKnownChunk must return false on a stream that never ends and never yields a known
    // chunk id.
    EXPECT_FALSE (dsp::wavfile::skipToKnownChunk (stream, id));
    // The bound allows one 8-byte header for each of maxSkippedChunks + 1 chunks, plus one refill
    // that may not have been consumed.
    EXPECT_LE (zeros.bytesRead, 8u * (dsp::wavfile::maxSkippedChunks + 1) + 4096);

    // A file of zeros too (sparse, so it costs no disk): refused after a few kilobytes.
    wavtest::TemporaryFolder folder;
    const std::string path = folder.pathOf ("zeros.wav");
    {
        // Creates the empty file and closes it at the end of the block, before resize_file extends
        // it.
        std::ofstream create (path, std::ios::binary);
    }
    // Extends the file to 1 << 30 bytes = 1 GiB of zeros, which the path overload must refuse
    // within 60 seconds.
    std::filesystem::resize_file (path, std::uintmax_t { 1 } << 30);
    const auto result = readWithin (path, std::chrono::seconds (60));
    ASSERT_TRUE (result.has_value());
    EXPECT_EQ (*result, WavReadResult::InvalidFile);
}

TEST (WavFile, chunksBeyondTheFileEndAreNotWalkedThrough)
{
    // A LIST chunk that declares 2 GiB in a file of a few bytes: the walk ends
    // at once with the usual message, as reading to the end would.
    WavLayout layout = pcm (16, { 0x00, 0x40 });
    // Built by hand because the declared size 0x7FFFFFFF differs from the 100 body bytes actually
    // written.
    Bytes list;
    wavtest::appendText (list, "LIST");
    wavtest::appendLittleEndian (list, 0x7FFFFFFF, 4);
    list.resize (list.size() + 100, 0);
    // Placed between fmt and data, so the walk meets it before the data chunk and would have to
    // jump past the file's end.
    layout.chunksBeforeData = list;
    const Bytes file = wavtest::wavBytes (layout);

    // Both overloads must print the same message and return the same result for this file.
    for (bool fromFile : { false, true })
    {
        SCOPED_TRACE (fromFile);
        wavtest::TemporaryFolder folder;
        const std::string path = folder.write ("long-list.wav", file);
        std::istringstream stream (std::string (file.begin(), file.end()), std::ios::binary);
        std::vector<float> samples;
        double sampleRate = 0.0;
        ::testing::internal::CaptureStderr();
        const auto result = fromFile ? dsp::wavfile::readMonoWav (path.c_str(), samples, sampleRate)
                                     : dsp::wavfile::readMonoWav (stream, samples, sampleRate);
        EXPECT_EQ (::testing::internal::GetCapturedStderr(), "Error while reading for next chunk.\n");
        EXPECT_EQ (result, WavReadResult::InvalidFile);
    }
}

TEST (WavFile, sampleLimitKeepsTheFirstSamplesAtTheFilesRate)
{
    // Five samples, so the limit table below covers zero, a cut, exactly the length and far beyond
    // it.
    const std::vector<float> stored = { 0.5f, -0.5f, 0.25f, -0.25f, 0.125f };
    wavtest::TemporaryFolder folder;
    const std::string path = folder.write ("limited.wav", wavtest::floatWav (stored, 44100));

    const struct
    {
        // The largest sample count the callback returns.
        size_t limit;
        // Samples expected back, min(limit, 5): a limit of 1000 keeps all 5.
        size_t kept;
    } cases[] = { { 0, 0 }, { 2, 2 }, { 5, 5 }, { 1000, 5 } };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.limit);
        double rateSeen = 0.0;
        std::vector<float> samples;
        double sampleRate = 0.0;
        // The callback receives the file's rate and returns how many samples to keep at most; even
        // a limit of 0 yields Success with an empty vector.
        const auto result = dsp::wavfile::readMonoWav (path.c_str(), samples, sampleRate, [&] (double rate) {
            rateSeen = rate;
            return entry.limit;
        });
        ASSERT_EQ (result, WavReadResult::Success);
        EXPECT_EQ (rateSeen, 44100.0);
        EXPECT_EQ (samples, std::vector<float> (stored.begin(), stored.begin() + entry.kept));
    }
}

} // namespace
