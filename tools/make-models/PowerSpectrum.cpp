/*
 * Computes a windowed power spectrum. windowedPowerSpectrum checks the slice and weights it with a
 * four-term Blackman-Harris window into a complex buffer. The in-place radix-2 fft transforms that
 * buffer, and the squared magnitudes of the non-negative frequency bins are returned.
 */
#include "PowerSpectrum.h"

#include <cmath>
#include <complex>
#include <stdexcept>

namespace ampdesign
{

namespace
{
constexpr double pi = 3.14159265358979323846;

// In place, iterative radix 2.
void fft (std::vector<std::complex<double>>& data)
{
    const size_t n = data.size();
    // Bit-reversal permutation: j tracks i with its bits reversed, incremented from the top bit
    // down. For n = 8, i = 1 swaps with 4 and i = 3 with 6, and the i < j test swaps each pair
    // only once.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        // The negative angle makes the butterflies compute the forward transform, with twiddles
        // exp(-2 pi i k / length).
        const double angle = -2.0 * pi / static_cast<double> (length);
        for (size_t start = 0; start < n; start += length)
            for (size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> twiddle (std::cos (angle * static_cast<double> (k)),
                                                    std::sin (angle * static_cast<double> (k)));
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * twiddle;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
    }
}
} // namespace

std::vector<double> windowedPowerSpectrum (const std::vector<double>& signal, size_t first, size_t size)
{
    if (size == 0 || (size & (size - 1)) != 0 || first + size > signal.size())
        throw std::invalid_argument ("spectrum: size must be a power of two within the signal");
    std::vector<std::complex<double>> data (size);
    for (size_t n = 0; n < size; ++n)
    {
        const double x = 2.0 * pi * static_cast<double> (n) / static_cast<double> (size);
        const double window = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        data[n] = signal[first + n] * window;
    }
    fft (data);
    // size / 2 + 1 bins: size 512 gives bins 0 … 256, and for a real signal the other bins mirror
    // these.
    std::vector<double> power (size / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (data[k]);
    return power;
}

} // namespace ampdesign
