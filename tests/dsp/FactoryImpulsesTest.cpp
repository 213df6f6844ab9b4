// Checks the eighteen committed factory impulse-response blobs.
#include "dsp/IrSampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// Samples past this count must be nearly silent (see responseIsFiniteAudible…), and the spectral
// and correlation checks read no further.
constexpr size_t keptTaps = 8192;

std::string blobPath (int number)
{
    char name[32];
    // %02d pads to two digits, so 3 gives "ir03.bin".
    std::snprintf (name, sizeof name, "ir%02d.bin", number);
    return std::string (VEXMIRE_SOURCE_DIR) + "/assets/impulses/" + name;
}

std::string readBytes (const std::string& path)
{
    std::ifstream file (path, std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration. A missing file gives
    // an empty string, for which readIrSampleBlob returns no samples.
    return std::string ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
}

bool isShort (int number)
{
    // These five blobs hold 9600 samples and the rest hold 24000.
    return number == 8 || number == 9 || number == 12 || number == 13 || number == 17;
}

double energy (const std::vector<float>& samples, size_t begin, size_t end)
{
    double sum = 0.0;
    // The bound check clamps an end past the vector, so the range keptTaps…size() works for short
    // blobs, where it is empty and yields 0.
    for (size_t i = begin; i < end && i < samples.size(); ++i)
        sum += static_cast<double> (samples[i]) * samples[i];
    return sum;
}

double magnitude (const std::vector<float>& samples, double frequencyHz)
{
    // Angular step per sample at a fixed 48 kHz; for 1000 Hz, w = 2π·1000/48000 ≈ 0.1309 rad.
    const double w = 2.0 * 3.14159265358979323846 * frequencyHz / 48000.0;
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < keptTaps && n < samples.size(); ++n)
    {
        re += samples[n] * std::cos (w * static_cast<double> (n));
        im -= samples[n] * std::sin (w * static_cast<double> (n));
    }
    return std::sqrt (re * re + im * im);
}

std::vector<float> readSamples (int number)
{
    const std::string bytes = readBytes (blobPath (number));
    return dsp::readIrSampleBlob (bytes.data(), bytes.size()).samples;
}

// The response in dB relative to its mean power over 200 Hz … 4 kHz, and its
// third-octave smoothing (mean power over a sixth of an octave either side).
struct SmoothedResponse
{
    static constexpr double lowestHz = 60.0;
    static constexpr double pointsPerOctave = 96.0;
    std::vector<double> relativePower; // from lowestHz, pointsPerOctave points per octave, up to 9 kHz

    explicit SmoothedResponse (const std::vector<float>& samples)
    {
        // Trailing zero samples add nothing to the sum, so trimming them only shortens the loop.
        size_t length = std::min (samples.size(), keptTaps);
        while (length > 0 && samples[length - 1] == 0.0f)
            --length;
        // The DFT at one frequency, with the phase turned by a rotating phasor.
        auto power = [&] (double frequencyHz) {
            // Multiplying by the unit step e^(−iw) once per sample replaces a cos and a sin call
            // per sample.
            const std::complex<double> step = std::polar (1.0, -2.0 * 3.14159265358979323846 * frequencyHz / 48000.0);
            std::complex<double> phasor = 1.0, sum = 0.0;
            for (size_t n = 0; n < length; ++n, phasor *= step)
                sum += static_cast<double> (samples[n]) * phasor;
            // std::norm is the squared magnitude, so all levels here are powers.
            return std::norm (sum);
        };
        double inBand = 0.0;
        int count = 0;
        // 48 points per octave from 200 Hz: 4.32 octaves give about 208 points, and count counts
        // every point summed.
        for (double f = 200.0; f <= 4000.0; f *= std::pow (2.0, 1.0 / 48.0), ++count)
            inBand += power (f);
        inBand /= count;
        // About 7.23 octaves from 60 Hz to 9 kHz at 96 points each gives points 0…693.
        for (int i = 0; frequency (i) <= 9000.0; ++i)
            relativePower.push_back (power (frequency (i)) / inBand);
    }

    // Point 0 is 60 Hz and point 96 is 120 Hz.
    static double frequency (int point) { return lowestHz * std::pow (2.0, point / pointsPerOctave); }

    // The point must be below relativePower.size(). 0 dB means the mean power of 200 Hz … 4 kHz.
    double fineDb (int point) const { return 10.0 * std::log10 (relativePower[static_cast<size_t> (point)]); }

    double smoothedDb (double frequencyHz) const
    {
        // Fractional point index: 1000 Hz gives 96·log2(16.67) ≈ 389.6.
        const double position = pointsPerOctave * std::log2 (frequencyHz / lowestHz);
        double sum = 0.0;
        int count = 0;
        // Each side spans 16 points, a sixth of an octave. For 1000 Hz, lround gives 374…406,
        // which is 33 points, and indices outside the stored range are skipped.
        for (long i = std::lround (position - pointsPerOctave / 6.0); i <= std::lround (position + pointsPerOctave / 6.0); ++i)
            if (i >= 0 && i < static_cast<long> (relativePower.size()))
            {
                sum += relativePower[static_cast<size_t> (i)];
                ++count;
            }
        // Linear powers are averaged before the logarithm, so dips weigh less than in a mean of dB
        // values.
        return 10.0 * std::log10 (sum / count);
    }
};

class FactoryImpulses : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        bytes = readBytes (blobPath (GetParam()));
        data = dsp::readIrSampleBlob (bytes.data(), bytes.size());
    }

    std::string bytes;
    dsp::IrSampleData data;
};

TEST_P (FactoryImpulses, blobHasTheStatedSizeAndRate)
{
    const size_t samples = isShort (GetParam()) ? 9600 : 24000;
    // Eight bytes of rate, then four per float: 24000 samples make 96008 bytes.
    EXPECT_EQ (bytes.size(), 8 + 4 * samples);
    EXPECT_EQ (data.samples.size(), samples);
    EXPECT_EQ (data.sampleRate, 48000.0);
}

TEST_P (FactoryImpulses, responseIsFiniteAudibleAndDecaysWithinTheKeptTaps)
{
    ASSERT_FALSE (data.samples.empty());
    for (float sample : data.samples)
        ASSERT_TRUE (std::isfinite (sample));
    const double total = energy (data.samples, 0, data.samples.size());
    // The total energy floor rules out a silent or nearly silent blob.
    EXPECT_GT (total, 1e-3);
    // What the convolver drops, and the last quarter of what it keeps, are silent.
    EXPECT_LT (energy (data.samples, keptTaps, data.samples.size()), total * 1e-9);
    // Samples 6144…8191, the last quarter kept, must stay 60 dB below the total; everything after
    // 8192 must stay 90 dB below.
    EXPECT_LT (energy (data.samples, 6144, keptTaps), total * 1e-6);
}

TEST_P (FactoryImpulses, responseCutsLowsAndHighsAgainstTheMids)
{
    const double mids = magnitude (data.samples, 1000.0);
    // A quarter is about −12 dB at 35 Hz and a tenth is −20 dB at 12 kHz, both relative to 1 kHz
    // from single DFT bins.
    EXPECT_LT (magnitude (data.samples, 35.0), mids * 0.25);
    EXPECT_LT (magnitude (data.samples, 12000.0), mids * 0.1);
}

// A close-miked speaker shows several dB of comb and cone break-up structure
// over the upper mids; a smooth response sounds like an equaliser.
TEST_P (FactoryImpulses, responseHasFineStructureOverTheUpperMids)
{
    const SmoothedResponse response (data.samples);
    double squares = 0.0;
    int count = 0;
    for (int i = 0; i < static_cast<int> (response.relativePower.size()); ++i)
        if (const double f = SmoothedResponse::frequency (i); f >= 1000.0 && f <= 6000.0)
        {
            // Distance of each fine point from its local third-octave mean. The RMS over points
            // between 1 kHz (≈390) and 6 kHz (≈637) must lie between 2 and 6 dB.
            const double deviation = response.fineDb (i) - response.smoothedDb (f);
            squares += deviation * deviation;
            ++count;
        }
    const double fineStructureDb = std::sqrt (squares / count);
    EXPECT_GE (fineStructureDb, 2.0);
    EXPECT_LE (fineStructureDb, 6.0);
}

// Range is half-open, so this runs numbers 1 to 18.
INSTANTIATE_TEST_SUITE_P (AllEighteen, FactoryImpulses, ::testing::Range (1, 19));

TEST (FactoryImpulsesTogether, everyResponseDiffersFromEveryOther)
{
    std::vector<std::vector<float>> responses;
    for (int number = 1; number <= 18; ++number)
    {
        const std::string bytes = readBytes (blobPath (number));
        responses.push_back (dsp::readIrSampleBlob (bytes.data(), bytes.size()).samples);
    }
    for (size_t a = 0; a < responses.size(); ++a)
        for (size_t b = a + 1; b < responses.size(); ++b)
        {
            double cross = 0.0;
            // Normalised correlation of the first keptTaps samples for each of the 153 pairs. Both
            // energies are cut at the same keptTaps, so identical responses give 1.
            for (size_t i = 0; i < keptTaps && i < responses[a].size() && i < responses[b].size(); ++i)
                cross += static_cast<double> (responses[a][i]) * responses[b][i];
            const double correlation = cross / std::sqrt (energy (responses[a], 0, keptTaps) * energy (responses[b], 0, keptTaps));
            EXPECT_LT (correlation, 0.99) << "impulse responses " << a + 1 << " and " << b + 1;
        }
}

TEST (FactoryImpulsesTogether, everyPairSoundsApartOverThirdOctaves)
{
    std::vector<std::vector<double>> bands;
    for (int number = 1; number <= 18; ++number)
    {
        const SmoothedResponse response (readSamples (number));
        bands.emplace_back();
        // 10^(n/10) gives nominal third-octave centres: n = 19 is 79.4 Hz and n = 39 is 7943 Hz,
        // 21 bands whose smoothing windows all fall inside 60 Hz … 9 kHz.
        for (int n = 19; n <= 39; ++n) // third-octave centres 80 Hz … 8 kHz
            bands.back().push_back (response.smoothedDb (std::pow (10.0, n / 10.0)));
    }
    for (size_t a = 0; a < bands.size(); ++a)
        for (size_t b = a + 1; b < bands.size(); ++b)
        {
            double squares = 0.0;
            for (size_t i = 0; i < bands[a].size(); ++i)
                squares += (bands[a][i] - bands[b][i]) * (bands[a][i] - bands[b][i]);
            // The RMS difference over the 21 bands must reach 2.5 dB for every pair.
            EXPECT_GE (std::sqrt (squares / static_cast<double> (bands[a].size())), 2.5)
                << "impulse responses " << a + 1 << " and " << b + 1;
        }
}

} // namespace
