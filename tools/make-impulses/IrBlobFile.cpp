/*
 * Serialises one impulse response into the blob layout the header describes. The whole byte string
 * is built in memory, with room reserved for the 8-byte rate and 4 bytes per sample, and is then
 * written at once over any existing file.
 */
#include "IrBlobFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace cabinet
{

namespace
{
// Byte by byte, so the file is the same whatever the host's byte order.
void appendLittleEndian (std::string& bytes, uint64_t bits, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back (static_cast<char> ((bits >> (8 * i)) & 0xffu));
}
} // namespace

bool writeIrBlob (const std::string& path, double sampleRate, const std::vector<float>& samples)
{
    std::string bytes;
    bytes.reserve (8 + 4 * samples.size());
    uint64_t rateBits = 0;
    // memcpy copies the double's bit pattern into an integer so that it can be split into bytes.
    std::memcpy (&rateBits, &sampleRate, sizeof (double));
    appendLittleEndian (bytes, rateBits, 8);
    for (float sample : samples)
    {
        uint32_t sampleBits = 0;
        std::memcpy (&sampleBits, &sample, sizeof (float));
        appendLittleEndian (bytes, sampleBits, 4);
    }

    std::ofstream file (path, std::ios::binary | std::ios::trunc);
    file.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
    return static_cast<bool> (file);
}

} // namespace cabinet
