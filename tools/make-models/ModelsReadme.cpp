#include "ModelsReadme.h"

#include "AmpVoicing.h"

#include <cmath>
#include <cstdio>

namespace ampdesign
{

namespace
{
std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof text, pattern, value);
    return text;
}
std::string range (const double (&db)[2])
{
    return format ("%+.0f", db[0]) + " … " + format ("%+.0f dB", db[1]);
}

// The frequency where a cascade of (1, 2, 1) / 4 smoothers over dilations
// 1, 2, 4 … (a triangular window) falls to the given level: the first
// fullPasses at full strength, the rest up to passes mixed with a plain delay
// at the given strength.
double smootherCornerHz (int passes, int fullPasses, double strength, double levelDb)
{
    constexpr double pi = 3.14159265358979323846;
    for (double f = 10.0; f < 24000.0; f *= 1.001)
    {
        double gain = 1.0;
        for (int p = 0; p < passes; ++p)
        {
            const double smoothed = std::pow (std::cos (pi * f * (1 << p) / 48000.0), 2.0);
            gain *= p < fullPasses ? smoothed : 1.0 - strength + strength * smoothed;
        }
        if (20.0 * std::log10 (std::abs (gain)) <= levelDb)
            return f;
    }
    return 24000.0;
}

std::string cornerRange (int passes, int fullPasses, const double (&strength)[2])
{
    return format ("%.1f", smootherCornerHz (passes, fullPasses, strength[0], -3.0) / 1000.0) + " … " + format ("%.1f kHz", smootherCornerHz (passes, fullPasses, strength[1], -3.0) / 1000.0);
}

int delaySamples (const AmpVoicing& v)
{
    return (1 << v.bassCutLayers) - 1 + 31; // both stacks' triangles are centred
}

std::string voicingRows()
{
    const AmpVoicing& a = amp1Voicing();
    const AmpVoicing& b = amp2Voicing();
    auto row = [] (const char* name, const std::string& first, const std::string& second) {
        return std::string ("| ") + name + " | " + first + " | " + second + " |\n";
    };
    return row ("treble cut ahead of the first stage (−3 dB), gain 1.0 … 10.0", cornerRange (a.inputSmoothing, 1, a.lateSmoothing),
                cornerRange (b.inputSmoothing, 1, b.lateSmoothing))
           + row ("lows taken off before the first stage (−6 dB)", format ("%.0f Hz", smootherCornerHz (a.bassCutLayers, 99, 1.0, -6.0)),
                  format ("%.0f Hz", smootherCornerHz (b.bassCutLayers, 99, 1.0, -6.0)))
           + row ("bass cut before the first stage, gain 1.0 … 10.0",
                  format ("%.0f", 100 * a.bassCut[0]) + " … " + format ("%.0f %%", 100 * a.bassCut[1]),
                  format ("%.0f", 100 * b.bassCut[0]) + " … " + format ("%.0f %%", 100 * b.bassCut[1]))
           + row ("first stage drive, gain 1.0 … 10.0", range (a.stage1DriveDb), range (b.stage1DriveDb)) + row ("second stage drive", range (a.stage2DriveDb), range (b.stage2DriveDb)) + row ("stage biases (asymmetry)", format ("%.2f", a.stage1Bias) + ", " + format ("%.2f", a.stage2Bias), format ("%.2f", b.stage1Bias) + ", " + format ("%.2f", b.stage2Bias)) + row ("treble cut between the stages (−3 dB), gain 1.0 … 10.0", cornerRange (a.trebleSmoothing, 2, a.lateSmoothing), cornerRange (b.trebleSmoothing, 2, b.lateSmoothing)) + row ("tone stack lows / mids / highs", format ("%.2f", a.bassLevel) + " / " + format ("%.2f", a.midLevel) + " / " + format ("%.2f", a.trebleLevel), format ("%.2f", b.bassLevel) + " / " + format ("%.2f", b.midLevel) + " / " + format ("%.2f", b.trebleLevel)) + row ("power stage drive", format ("%.2f", a.powerDrive), format ("%.2f", b.powerDrive)) + row ("input-to-output delay", std::to_string (delaySamples (a)) + " samples", std::to_string (delaySamples (b)) + " samples") + row ("loudness, gain 1.0 … 10.0", format ("%.1f", a.loudnessDb[0]) + " … " + format ("%.1f dB", a.loudnessDb[1]), format ("%.1f", b.loudnessDb[0]) + " … " + format ("%.1f dB", b.loudnessDb[1]));
}

// The title and what the files are.
std::string introduction()
{
    return "# Factory amp models\n"
           "\n"
           "`AMP1-GAIN1.0.json` … `AMP1-GAIN10.0.json` and `AMP2-GAIN1.0.json` … `AMP2-GAIN10.0.json` are the\n"
           "38 factory amp models: two amplifiers at the nineteen settings 1.0, 1.5 … 10.0 of their gain knob.\n"
           "They are embedded into the program through the `VexmireAssets` binary-data target.\n"
           "\n"
           "**These are designed networks, not captures.** No amplifier was recorded or measured and no\n"
           "network was trained: `tools/make-models` chooses every weight by design, from the formulas in\n"
           "`tools/make-models/AmpDesigner.h`, and writes them in the fixed WaveNet configuration (two\n"
           "stacks, 1 → 16 channels with head 8 and 16 → 8 channels with head 1 and head bias, kernel 3,\n"
           "dilations 1 … 512, \"Tanh\", not gated, head scale 0.02, 13802 weights).\n"
           "\n";
}

std::string howTheNetworksWork()
{
    return "## How the networks work\n"
           "\n"
           "- tanh is nearly linear for small arguments: a layer that scales its input down by 0.01 into tanh\n"
           "  and back up by 100 in its output mix adds a 3-tap FIR to the residual stream. Cascades of\n"
           "  (1, 2, 1) / 4 smoothers over dilations 1, 2, 4 … make triangular windows, smooth low-passes.\n"
           "- Stack 1, the first six (amp 1) or seven (amp 2) layers: the input minus a share (\"bass cut\")\n"
           "  of its 127- or 255-tap triangular low-pass, so the lows do not mud up the distortion. The\n"
           "  direct path is smoothed by the first three layers, as the Miller capacitance of a real preamp\n"
           "  stage cuts the treble ahead of its grid; like that capacitance, the second and third passes\n"
           "  grow with the gain knob, from nothing at 1.0 to full at 10.0, so the clean settings keep\n"
           "  their top.\n"
           "- Stack 1, the next layer: the first gain stage, two tanh channels with their own drive and bias;\n"
           "  the bias makes it asymmetric (even harmonics) and the output bias removes its DC at rest;\n"
           "  the biases are balanced so that a fully saturated stage adds no DC either.\n"
           "- Stack 2, layers 1–5: the tone stack, three aligned bands of the first stage's output (lows,\n"
           "  mids, highs from differences of triangular low-passes, crossing near 650 Hz and 1.3 kHz) with\n"
           "  their own levels; the highs are smoothed by two passes and a third that grows with the gain.\n"
           "  This is the treble cut between the stages: what the first stage sends above the band is taken\n"
           "  down before the second one.\n"
           "- Stack 2, layer 6: the second gain stage, on the tone stack's output. The gain knob sets both\n"
           "  stages' drive, evenly in dB from setting 1.0 to 10.0, and the bass cut and the strength of\n"
           "  the later smoothing passes, linearly.\n"
           "- Stack 2, layer 7: the power stage, four milder tanh channels whose activations alone feed the\n"
           "  final head; the head weights set the output level (a make-up gain per file, so that the\n"
           "  loudness follows a gentle ramp across the gain settings) and the head bias removes the DC.\n"
           "- Every other weight is zero: unused layers pass the residual on untouched and add nothing.\n"
           "\n"
           "The network runs at the host rate without oversampling, so whatever a stage makes above\n"
           "24 kHz folds back as inharmonic tones (aliasing: the \"digital\" fizz on high notes). A tanh\n"
           "makes little above 24 kHz while its argument moves by less than about one per sample, so the\n"
           "design keeps the arguments slow: the treble is smoothed ahead of the first stage, the second\n"
           "stage comes after the tone stack's treble cut instead of straight after the first, and the\n"
           "lows are taken off below 330 Hz (amp 1) or 165 Hz (amp 2) instead of 650 Hz, so that a low\n"
           "note distorts as much as before with less drive (about 14 dB less at amp 2's top). The\n"
           "longer low-pass of the bass cut costs delay: 94 and 158 samples instead of 62. The figures\n"
           "are in the table below.\n"
           "\n"
           "\n";
}

// The voicings table and how to listen to the amps.
std::string voicingsSection()
{
    return "## The two voicings\n"
           "\n"
           "| | amp 1 | amp 2 |\n"
           "|---|---|---|\n"
           "| character | "
           + amp1Voicing().description + " | " + amp2Voicing().description + " |\n" + voicingRows() + "\n"
                                                                                                      "To listen, render plucked notes through each amp at gains 1.0, 5.5 and 10.0 and a cabinet:\n"
                                                                                                      "`build-tools/tools/make-models/make_models --listen assets/models assets/impulses/ir01.bin build-tools`\n"
                                                                                                      "writes `AMP1-GAIN1.0.wav` … `AMP2-GAIN10.0.wav` (48000 Hz float WAV files: the six test notes\n"
                                                                                                      "E2 … E4, then E5, B5 and E6) and a spectrogram PNG of each into the build folder given last.\n"
                                                                                                      "\n"
                                                                                                      "The spectrograms below (0 … 24 kHz upwards, 110 dB from black to white) are of the first\n"
                                                                                                      "design with the first cabinet 1 (before) and of this one with today's cabinet 1 (after).\n"
                                                                                                      "Aliases are the lines between and across the harmonics of the last three notes.\n"
                                                                                                      "\n"
                                                                                                      "| render | before | after |\n"
                                                                                                      "|---|---|---|\n"
                                                                                                      "| amp 1, gain 5.5 | ![](sonograms/before-AMP1-GAIN5.5.png) | ![](sonograms/after-AMP1-GAIN5.5.png) |\n"
                                                                                                      "| amp 1, gain 10.0 | ![](sonograms/before-AMP1-GAIN10.0.png) | ![](sonograms/after-AMP1-GAIN10.0.png) |\n"
                                                                                                      "| amp 2, gain 5.5 | ![](sonograms/before-AMP2-GAIN5.5.png) | ![](sonograms/after-AMP2-GAIN5.5.png) |\n"
                                                                                                      "| amp 2, gain 10.0 | ![](sonograms/before-AMP2-GAIN10.0.png) | ![](sonograms/after-AMP2-GAIN10.0.png) |\n"
                                                                                                      "\n";
}

// How the measurements are made, up to the head of their table.
std::string measurementsIntroduction()
{
    return "## Measurements\n"
           "\n"
           "Measured by the tool through the project's own `neural::createModel`, on fixed signals at\n"
           "48000 Hz: a sine of 218.2 Hz (220 samples per period) at −30, −18 and −6 dBFS peak, total\n"
           "harmonic distortion of harmonics 2 … 90 after the model has settled; and six decaying plucked\n"
           "notes (E2 … E4, 0.5 s each, −6 dBFS peak), whose output RMS is the \"loudness\" written into\n"
           "each file's metadata.\n"
           "\n"
           "Aliasing: sines of 659 Hz and 1318 Hz (E5 and E6) at −12 dBFS peak, 32768 samples after the\n"
           "model has settled under a Blackman-Harris window; the energy off the harmonic series (every\n"
           "bin but DC and the harmonics below 24 kHz, six bins either side) against the harmonic energy.\n"
           "Small signal: the network's response to an impulse of ±0.002 (the difference of the two, so\n"
           "the rest level and even-order distortion cancel); its highest minus its lowest point over\n"
           "100 Hz … 2 kHz, at twelfth-octave points.\n"
           "\n"
           "Every setting meets the goals: aliasing at most −50 dB at 659 Hz and −40 dB at 1318 Hz; THD at\n"
           "−18 dBFS within 25 % of the first design's (0.87 … 1.10 times it); small-signal spread at gain\n"
           "1.0 within 8 dB (amp 1) and 12 dB (amp 2). The first design measured up to −30 / −23 dB of\n"
           "aliasing (AMP2-GAIN10.0) and a small-signal spread of 11 dB (amp 1) and 19 dB (amp 2).\n"
           "\n"
           "| file | THD −30 dBFS | THD −18 dBFS | THD −6 dBFS | level, −18 dBFS sine | loudness | aliasing 659 Hz | aliasing 1318 Hz | small signal 100 Hz … 2 kHz |\n"
           "|---|---|---|---|---|---|---|---|---|\n";
}

} // namespace

std::string modelsReadme (const std::vector<ModelFigures>& table)
{
    std::string text = introduction() + howTheNetworksWork() + voicingsSection() + measurementsIntroduction();
    for (const auto& row : table)
        text += "| " + row.fileName + " | " + format ("%.2f %%", row.thdPercent[0]) + " | " + format ("%.2f %%", row.thdPercent[1]) + " | " + format ("%.2f %%", row.thdPercent[2]) + " | " + format ("%.1f dBFS", row.sineLevelDb) + " | " + format ("%.2f dB", row.loudnessDb) + " | " + format ("%.1f dB", row.aliasingDb[0]) + " | " + format ("%.1f dB", row.aliasingDb[1]) + " | " + format ("%.1f dB", row.smallSignalSpreadDb) + " |\n";
    text += "\n"
            "Regenerate with `scripts/make-assets` (or `tools/make-models/generate.sh <tools build dir>\n"
            "<repo root>`); the output is byte for byte the same on every run.\n";
    return text;
}

} // namespace ampdesign
