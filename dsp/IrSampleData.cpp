/*
 * Decodes the blob byte by byte, so it reads the same on any host: the first eight bytes become
 * the rate, and each later group of four becomes one float sample.
 */
#include "dsp/IrSampleData.h"

#include <cstdint>
#include <cstring>

namespace dsp
{

namespace
{

// Byte by byte, so the blob reads the same on any host byte order.
uint64_t littleEndianBits (const unsigned char* bytes, size_t byteCount)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < byteCount; ++i)
        bits |= static_cast<uint64_t> (bytes[i]) << (8 * i);
    return bits;
}

} // namespace

IrSampleData readIrSampleBlob (const void* bytes, size_t byteCount)
{
    IrSampleData data;
    if (bytes == nullptr || byteCount < 8)
        return data;

    const auto* blob = static_cast<const unsigned char*> (bytes);
    const uint64_t rateBits = littleEndianBits (blob, 8);
    // The bits are copied rather than converted, so the double keeps its IEEE value exactly.
    std::memcpy (&data.sampleRate, &rateBits, sizeof (double));

    // For example, 18 bytes give (18 - 8) / 4 = 2 samples, and the last two bytes are not read.
    const size_t sampleCount = (byteCount - 8) / 4;
    data.samples.resize (sampleCount);
    for (size_t i = 0; i < sampleCount; ++i)
    {
        const auto sampleBits = static_cast<uint32_t> (littleEndianBits (blob + 8 + 4 * i, 4));
        std::memcpy (&data.samples[i], &sampleBits, sizeof (float));
    }
    return data;
}

} // namespace dsp
