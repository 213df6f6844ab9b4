/*
 * Writes an 8-bit palette PNG without a compression library. Each row of indices gets a filter
 * byte of 0, and the rows are wrapped in a zlib stream of stored deflate blocks. The file is the
 * signature followed by the IHDR, PLTE, IDAT and IEND chunks, each with its length, type, data and
 * CRC. Mismatched sizes throw std::invalid_argument, and a failed write throws std::runtime_error.
 */
#include "PngFile.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace ampdesign
{

namespace
{

uint32_t crc32 (const std::string& bytes, size_t first)
{
    // The table of PNG's reflected CRC-32, built once on the first call.
    static const auto table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = first; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<uint8_t> (bytes[i])) & 0xffu] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendBigEndian (std::string& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back (static_cast<char> ((value >> shift) & 0xffu));
}

void appendChunk (std::string& file, const char* type, const std::string& data)
{
    appendBigEndian (file, static_cast<uint32_t> (data.size()));
    // The CRC covers the type and the data but not the length, so it starts from the type's
    // position.
    const size_t typeStart = file.size();
    file += type;
    file += data;
    appendBigEndian (file, crc32 (file, typeStart));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string storedZlib (const std::string& raw)
{
    std::string out = "\x78\x01";
    size_t position = 0;
    // A do loop, so empty input still yields one final block of length zero.
    do
    {
        // A stored block holds at most 65535 bytes, the limit of its 16-bit length: 100100 bytes
        // go as 65535 and 34565.
        const size_t length = std::min<size_t> (65535, raw.size() - position);
        const bool last = position + length == raw.size();
        // 1 marks the final block and 0 any other. The length follows low byte first, then its
        // one's complement.
        out.push_back (last ? 1 : 0);
        out.push_back (static_cast<char> (length & 0xffu));
        out.push_back (static_cast<char> (length >> 8));
        out.push_back (static_cast<char> (~length & 0xffu));
        out.push_back (static_cast<char> ((~length >> 8) & 0xffu));
        out.append (raw, position, length);
        position += length;
    } while (position < raw.size());
    // Adler-32 of the uncompressed bytes, with both sums taken modulo 65521 and b written in the
    // upper half, ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (char c : raw)
    {
        a = (a + static_cast<uint8_t> (c)) % 65521u;
        b = (b + a) % 65521u;
    }
    appendBigEndian (out, (b << 16) | a);
    return out;
}

} // namespace

void writePalettePng (const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<uint8_t>& paletteRgb)
{
    // The palette must hold 256 RGB triples, so any index byte names an entry.
    if (width <= 0 || height <= 0 || indices.size() != static_cast<size_t> (width) * height || paletteRgb.size() != 768)
        throw std::invalid_argument ("png: the pixels do not match the size");
    std::string header;
    appendBigEndian (header, static_cast<uint32_t> (width));
    appendBigEndian (header, static_cast<uint32_t> (height));
    header += std::string ("\x08\x03\x00\x00\x00", 5); // 8 bits, palette, deflate, no filter, no interlace

    std::string raw;
    raw.reserve (static_cast<size_t> (height) * (1 + static_cast<size_t> (width)));
    for (int y = 0; y < height; ++y)
    {
        raw.push_back (0); // row filter: none
        raw.append (reinterpret_cast<const char*> (indices.data()) + static_cast<size_t> (y) * width,
                    static_cast<size_t> (width));
    }

    std::string file = "\x89PNG\r\n\x1a\n";
    appendChunk (file, "IHDR", header);
    appendChunk (file, "PLTE", std::string (paletteRgb.begin(), paletteRgb.end()));
    appendChunk (file, "IDAT", storedZlib (raw));
    appendChunk (file, "IEND", "");
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out.write (file.data(), static_cast<std::streamsize> (file.size()));
    if (! out)
        throw std::runtime_error ("cannot write " + path);
}

} // namespace ampdesign
