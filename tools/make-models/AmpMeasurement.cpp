/*
 * Builds fixed test signals at measureRate, runs them through a model in 512-frame blocks and
 * reduces the output to figures: distortion, level, aliasing, DC and the small-signal response.
 * Most analyses skip the first settleSamples of a rendered signal so that only the settled output
 * is measured. render keeps a model's state between calls, so each measurement needs a fresh
 * model. linearisedImpulseResponse loads its own two models from the model text, and
 * smallSignalResponseDb and groupDelaySamples build on the response it returns.
 */
#include "AmpMeasurement.h"

#include "ModelLoader.h"
#include "PowerSpectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace ampdesign
{

namespace
{
constexpr double pi = 3.14159265358979323846;
// Sine period in samples. 48000 / 220 gives about 218.18 Hz, and 40 whole periods make every
// harmonic fall exactly on a correlation frequency, with no leakage between them.
constexpr int samplesPerPeriod = 220;
constexpr int settleSamples = 8192; // beyond both stacks' receptive fields
constexpr int measuredPeriods = 40;
constexpr int blockFrames = 512;
} // namespace

std::vector<double> testSine (double peakDb)
{
    const double amplitude = std::pow (10.0, peakDb / 20.0);
    std::vector<double> signal (settleSamples + measuredPeriods * samplesPerPeriod);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = amplitude * std::sin (2.0 * pi * static_cast<double> (n % samplesPerPeriod) / samplesPerPeriod);
    return signal;
}

std::vector<double> testPlucks()
{
    return pluckedNotes ({ 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 });
}

std::vector<double> pluckedNotes (const std::vector<double>& notesHz)
{
    // Each note lasts 24000 samples at 48 kHz.
    const int noteSamples = static_cast<int> (measureRate / 2);
    std::vector<double> signal;
    for (double f : notesHz)
    {
        std::vector<double> note (noteSamples);
        for (int n = 0; n < noteSamples; ++n)
        {
            const double t = n / measureRate;
            double sample = 0.0;
            // A string plucked near the bridge: many harmonics, the high ones dying first.
            for (int h = 1; h * f < 8000.0; ++h)
                sample += std::sin (2.0 * pi * h * f * t) / h * std::exp (-t * (3.0 + 1.5 * h));
            // A 48-sample (1 ms) fade-in keeps the onset from stepping.
            note[n] = sample * std::min (1.0, n / 48.0);
        }
        // Each note is scaled on its own, so every note peaks at 0.5, whatever its harmonic
        // content.
        double peak = 0.0;
        for (double s : note)
            peak = std::max (peak, std::abs (s));
        for (double s : note)
            signal.push_back (0.5 * s / peak);
    }
    return signal;
}

std::vector<double> render (neural::DSP& model, const std::vector<double>& input)
{
    std::vector<double> in (input), out (input.size());
    // The last block may be shorter than blockFrames. advance follows each block's processing so
    // the next block continues from it.
    for (size_t start = 0; start < in.size(); start += blockFrames)
    {
        const auto frames = static_cast<int32_t> (std::min<size_t> (blockFrames, in.size() - start));
        model.processSamples (in.data() + start, out.data() + start, frames);
        model.advance (frames);
    }
    return out;
}

double sineThdPercent (const std::vector<double>& output)
{
    const int count = measuredPeriods * samplesPerPeriod;
    // Correlates the settled part with a cosine and a sine at harmonic × 218.18 Hz. The window
    // holds whole periods, so the other harmonics sum to zero.
    auto harmonicPower = [&] (int harmonic) {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < count; ++n)
        {
            const double phase = 2.0 * pi * harmonic * static_cast<double> (n) / samplesPerPeriod;
            re += output[settleSamples + n] * std::cos (phase);
            im += output[settleSamples + n] * std::sin (phase);
        }
        return re * re + im * im;
    };
    const double fundamental = harmonicPower (1);
    double harmonics = 0.0;
    // Harmonic 90 is at about 19.6 kHz, still below the 24 kHz Nyquist frequency.
    for (int h = 2; h <= 90; ++h)
        harmonics += harmonicPower (h);
    // Square roots of powers give an amplitude ratio. The floor avoids dividing by zero when the
    // fundamental is silent.
    return 100.0 * std::sqrt (harmonics / std::max (fundamental, 1e-30));
}

double sineLevelDb (const std::vector<double>& output)
{
    return rmsDb (std::vector<double> (output.begin() + settleSamples, output.end()));
}

double rmsDb (const std::vector<double>& signal)
{
    double sum = 0.0;
    for (double s : signal)
        sum += s * s;
    // A silent signal comes out at -300 dB because of the floor.
    return 10.0 * std::log10 (std::max (sum / static_cast<double> (signal.size()), 1e-30));
}

double aliasingDb (neural::DSP& model, double frequencyHz, double peakDb)
{
    constexpr size_t analysed = 32768;
    const double amplitude = std::pow (10.0, peakDb / 20.0);
    std::vector<double> signal (settleSamples + analysed);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = amplitude * std::sin (2.0 * pi * frequencyHz * static_cast<double> (n) / measureRate);
    const auto power = windowedPowerSpectrum (render (model, signal), settleSamples, analysed);

    // Bins that belong to DC or a harmonic: the main lobe plus two bins of margin.
    const double binHz = measureRate / static_cast<double> (analysed);
    std::vector<bool> harmonic (power.size(), false);
    // h = 0 marks the bins around DC. The loop stops at the last harmonic below Nyquist, so
    // harmonics above it fold back into off-series bins and count as aliasing.
    for (int h = 0; h * frequencyHz < measureRate / 2.0; ++h)
    {
        const auto centre = static_cast<long> (std::lround (h * frequencyHz / binHz));
        // Six bins either side (about ±8.8 Hz) cover the window's main lobe.
        for (long k = centre - 6; k <= centre + 6; ++k)
            if (k >= 0 && k < static_cast<long> (power.size()))
                harmonic[static_cast<size_t> (k)] = true;
    }
    double on = 0.0, off = 0.0;
    // Bins 0 … 6 go into neither sum, so a DC offset counts neither as aliasing nor as harmonic
    // energy.
    const auto dcEnd = static_cast<size_t> (7);
    for (size_t k = 0; k < power.size(); ++k)
    {
        if (! harmonic[k])
            off += power[k];
        else if (k >= dcEnd)
            on += power[k];
    }
    // The result is negative whenever the aliasing lies below the harmonic energy.
    return 10.0 * std::log10 (std::max (off, 1e-300) / std::max (on, 1e-300));
}

std::vector<double> testStrum()
{
    // E2 B2 E3 G#3 B3 E4, the low string first.
    const double stringsHz[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
    const int strumSamples = static_cast<int> (measureRate);
    // Strings start 720 samples apart.
    const int stringGap = static_cast<int> (0.015 * measureRate);
    std::vector<double> signal (static_cast<size_t> (strumSamples), 0.0);
    for (int s = 0; s < 6; ++s)
    {
        const double f = stringsHz[s];
        // String s starts s × 720 samples in and is cut off at the end of the one-second buffer.
        for (int n = 0; n + s * stringGap < strumSamples; ++n)
        {
            const double t = n / measureRate;
            double sample = 0.0;
            for (int h = 1; h * f < 8000.0; ++h)
                sample += std::sin (2.0 * pi * h * f * t) / h * std::exp (-t * (3.0 + 1.5 * h));
            signal[static_cast<size_t> (n + s * stringGap)] += sample * std::min (1.0, n / 48.0);
        }
    }
    double peak = 0.0;
    for (double s : signal)
        peak = std::max (peak, std::abs (s));
    // Unlike pluckedNotes, the chord is scaled as a whole so that its overall peak is 0.5.
    for (double& s : signal)
        s *= 0.5 / peak;
    return signal;
}

double meanOf (const std::vector<double>& signal)
{
    double sum = 0.0;
    for (double s : signal)
        sum += s;
    return sum / static_cast<double> (signal.size());
}

std::vector<double> linearisedImpulseResponse (const std::string& modelText)
{
    // The impulse is large enough to stand clear of float rounding and small
    // enough to keep every stage in its linear range.
    constexpr double impulse = 2e-3;
    constexpr size_t responseLength = 8192;
    std::vector<double> signal (settleSamples + responseLength, 0.0);
    signal[settleSamples] = impulse;
    // Each render gets a newly loaded model, so the +impulse run leaves no state in the -impulse
    // run.
    const auto up = render (*loadModel (modelText), signal);
    signal[settleSamples] = -impulse;
    const auto down = render (*loadModel (modelText), signal);
    std::vector<double> response (responseLength);
    for (size_t n = 0; n < responseLength; ++n)
        response[n] = (up[settleSamples + n] - down[settleSamples + n]) / (2.0 * impulse);
    return response;
}

int peakSample (const std::vector<double>& response)
{
    size_t peak = 0;
    // Strict > keeps the earliest sample when two samples tie.
    for (size_t n = 1; n < response.size(); ++n)
        if (std::abs (response[n]) > std::abs (response[peak]))
            peak = n;
    return static_cast<int> (peak);
}

double groupDelaySamples (const std::vector<double>& response, double frequencyHz)
{
    // The real part of (sum of n h[n] e^-jwn) / (sum of h[n] e^-jwn): minus
    // the derivative of the phase.
    const double w = 2.0 * pi * frequencyHz / measureRate;
    std::complex<double> weighted = 0.0, plain = 0.0;
    for (size_t n = 0; n < response.size(); ++n)
    {
        const auto term = response[n] * std::polar (1.0, -w * static_cast<double> (n));
        plain += term;
        weighted += static_cast<double> (n) * term;
    }
    // For a pure delay h[n] = δ[n − 5], both sums hold a single term, and their ratio is exactly
    // 5.
    return (weighted / plain).real();
}

std::vector<double> smallSignalResponseDb (const std::string& modelText, const std::vector<double>& frequenciesHz)
{
    const auto response = linearisedImpulseResponse (modelText);
    std::vector<double> result;
    for (double f : frequenciesHz)
    {
        const double w = 2.0 * pi * f / measureRate;
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < response.size(); ++n)
        {
            // This is one bin of a DFT at w. The 1e-30 below keeps log10 finite at a null.
            re += response[n] * std::cos (w * static_cast<double> (n));
            im -= response[n] * std::sin (w * static_cast<double> (n));
        }
        result.push_back (10.0 * std::log10 (re * re + im * im + 1e-30));
    }
    return result;
}

double smallSignalSpreadDb (const std::string& modelText)
{
    std::vector<double> frequencies;
    // Points are a semitone apart from 100 Hz. The last one is 100 × 2^(51/12) ≈ 1903 Hz, which
    // makes 52 points, since the next step (≈ 2016 Hz) exceeds the limit.
    for (double f = 100.0; f <= 2000.0 * 1.0001; f *= std::pow (2.0, 1.0 / 12.0))
        frequencies.push_back (f);
    const auto response = smallSignalResponseDb (modelText, frequencies);
    return *std::max_element (response.begin(), response.end()) - *std::min_element (response.begin(), response.end());
}

} // namespace ampdesign
