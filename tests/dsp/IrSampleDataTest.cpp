/*
 * Builds blobs byte by byte, the rate's eight bytes and then each float's four, least significant
 * byte first, and checks what dsp::readIrSampleBlob makes of them. A whole blob gives back the
 * rate and bit-identical samples, leftover bytes short of a float are dropped, and a blob shorter
 * than the rate or a null pointer gives no samples.
 */
#include "dsp/IrSampleData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

std::vector<uint8_t> blobBytes (double rate, const std::vector<float>& samples)
{
    std::vector<uint8_t> bytes;
    uint64_t rateBits;
    // Copying the double's bits into an integer and shifting them out one byte at a time gives
    // little-endian order on any host.
    std::memcpy (&rateBits, &rate, sizeof rate);
    for (int i = 0; i < 8; ++i)
        bytes.push_back (static_cast<uint8_t> (rateBits >> (8 * i)));
    for (float sample : samples)
    {
        uint32_t bits;
        std::memcpy (&bits, &sample, sizeof bits);
        for (int i = 0; i < 4; ++i)
            bytes.push_back (static_cast<uint8_t> (bits >> (8 * i)));
    }
    return bytes;
}

TEST (IrSampleData, blobGivesRateAndLittleEndianSamples)
{
    // A tiny value and negative zero are included because memcmp compares bits: -0.0f and 0.0f
    // differ here, where a float comparison would call them equal.
    const std::vector<float> samples = { 0.5f, -0.125f, 1.0e-20f, -0.0f };
    const auto bytes = blobBytes (48000.0, samples);
    ASSERT_EQ (bytes[8], 0x00); // 0.5f = 0x3F000000, least significant byte first
    ASSERT_EQ (bytes[11], 0x3F);

    const dsp::IrSampleData data = dsp::readIrSampleBlob (bytes.data(), bytes.size());
    EXPECT_EQ (data.sampleRate, 48000.0);
    ASSERT_EQ (data.samples.size(), samples.size());
    EXPECT_EQ (std::memcmp (data.samples.data(), samples.data(), samples.size() * sizeof (float)), 0);
}

TEST (IrSampleData, trailingPartialSampleIsIgnored)
{
    auto bytes = blobBytes (44100.0, { 0.25f, 0.75f });
    // Three extra bytes are less than one four-byte sample, so they add nothing.
    bytes.push_back (0x12);
    bytes.push_back (0x34);
    bytes.push_back (0x56);
    const dsp::IrSampleData data = dsp::readIrSampleBlob (bytes.data(), bytes.size());
    EXPECT_EQ (data.sampleRate, 44100.0);
    EXPECT_EQ (data.samples, std::vector<float> ({ 0.25f, 0.75f }));
}

TEST (IrSampleData, blobTooShortForTheRateIsEmpty)
{
    const auto bytes = blobBytes (48000.0, {});
    // With 0 or 7 bytes the rate itself is incomplete, so both the rate and the samples come back
    // zero and empty.
    for (size_t size : { size_t { 0 }, size_t { 7 } })
    {
        const dsp::IrSampleData data = dsp::readIrSampleBlob (bytes.data(), size);
        EXPECT_EQ (data.sampleRate, 0.0);
        EXPECT_TRUE (data.samples.empty());
    }
    // A null pointer gives no samples even though it claims 100 bytes.
    const dsp::IrSampleData data = dsp::readIrSampleBlob (nullptr, 100);
    EXPECT_TRUE (data.samples.empty());

    // Exactly eight bytes yield the rate but no samples.
    const dsp::IrSampleData rateOnly = dsp::readIrSampleBlob (bytes.data(), 8);
    EXPECT_EQ (rateOnly.sampleRate, 48000.0);
    EXPECT_TRUE (rateOnly.samples.empty());
}

} // namespace
