#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ampdesign
{

// Writes an 8-bit palette PNG file: one palette index per pixel, rows top to
// bottom, and 256 RGB palette entries. Uncompressed deflate blocks: larger
// files, but no compression library. Throws when the file cannot be written.
void writePalettePng (const std::string& path, int width, int height, const std::vector<uint8_t>& indices,
                      const std::vector<uint8_t>& paletteRgb);

} // namespace ampdesign
