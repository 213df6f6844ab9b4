/*
 * Renders a signal as a spectrogram image. writeSpectrogramPng cuts it into back-to-back
 * 512-sample frames and takes each frame's windowed power spectrum. It then puts every bin in
 * decibels against the loudest bin of all frames and writes the resulting palette indices through
 * writePalettePng.
 */
#include "SonogramImage.h"

#include "PngFile.h"
#include "PowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ampdesign
{

namespace
{
constexpr size_t frameSize = 512;
constexpr size_t hop = 512;
constexpr double rangeDb = 110.0;

// Black, dark red, orange, yellow, white for indices 0 … 255.
std::vector<uint8_t> palette()
{
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 256; ++i)
        for (double offset : { 0.0, 1.0, 2.0 })
            rgb.push_back (static_cast<uint8_t> (std::lround (255.0 * std::clamp (3.0 * i / 255.0 - offset, 0.0, 1.0))));
    return rgb;
}
} // namespace

void writeSpectrogramPng (const std::vector<double>& signal, const std::string& path)
{
    std::vector<std::vector<double>> frames;
    // Tiny rather than zero, so an all-silent signal still divides without error.
    double loudest = 1e-300;
    for (size_t start = 0; start + frameSize <= signal.size(); start += hop)
    {
        frames.push_back (windowedPowerSpectrum (signal, start, frameSize));
        loudest = std::max (loudest, *std::max_element (frames.back().begin(), frames.back().end()));
    }
    const int width = static_cast<int> (frames.size());
    const int height = static_cast<int> (frameSize / 2);
    std::vector<uint8_t> pixels (static_cast<size_t> (width) * height);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
        {
            // Row 0 is the top of the image: y = 0 reads bin 256 and y = 255 reads bin 1.
            const double power = frames[static_cast<size_t> (x)][static_cast<size_t> (height - y)];
            const double db = 10.0 * std::log10 (std::max (power / loudest, 1e-30));
            // 0 dB maps to 255 and -110 dB or lower maps to 0; -55 dB gives lround(127.5) = 128.
            pixels[static_cast<size_t> (y) * width + x] =
                static_cast<uint8_t> (std::lround (255.0 * std::clamp (1.0 + db / rangeDb, 0.0, 1.0)));
        }
    writePalettePng (path, width, height, pixels, palette());
}

} // namespace ampdesign
