/*
 * Assembles the models' README as one Markdown string: four fixed sections, one table row per
 * measured model, then a closing note. Most text is literal. The voicings table and one sentence
 * of the aliasing paragraph are derived from amp1Voicing and amp2Voicing, so they follow the
 * voicing figures. The measurement rows come from the caller's ModelFigures. Every number passes
 * through one snprintf wrapper, one value per call.
 */
#include "ModelsReadme.h"

#include "AmpVoicing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ampdesign
{

namespace
{
// Used only to turn the smoother's angle into a frequency in binomialCornerHz.
constexpr double pi = 3.14159265358979323846;

// Formats one double with a printf pattern into a 64-character buffer; snprintf cuts longer text
// short. Cells with several numbers are built by joining several calls.
std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof text, pattern, value);
    return text;
}

std::string range (const double (&db)[2])
{
    // The sign is always printed: amp 1's second-stage drive {-2.0, 6.0} reads "-2.0 … +6.0 dB".
    return format ("%+.1f", db[0]) + " … " + format ("%+.1f dB", db[1]);
}

std::string kilohertzRange (const double (&hz)[2])
{
    // Amp 1's input treble cut {8700, 1900} reads "8.7 … 1.9 kHz". The order follows the array,
    // with gain 1.0 first.
    return format ("%.1f", hz[0] / 1000.0) + " … " + format ("%.1f kHz", hz[1] / 1000.0);
}

// Where the binomial smoother cos^order(pi f / 48000) is down by 3 dB.
double binomialCornerHz (double order)
{
    // Solves cos^order(pi f / 48000) = 0.5^0.5 for f, so the cosine must equal 0.5^(0.5 / order).
    // Order 1 gives acos(0.707) = pi / 4 and so 12000 Hz. Order 7 gives a cosine of 0.952, an
    // angle of about 0.312 and about 4.8 kHz. Higher orders move the corner down.
    return 48000.0 / pi * std::acos (std::pow (0.5, 0.5 / order));
}

std::string voicingRows()
{
    // Amp 1 fills the first column and amp 2 the second in every row.
    const AmpVoicing& a = amp1Voicing();
    const AmpVoicing& b = amp2Voicing();
    auto row = [] (const char* name, const std::string& first, const std::string& second) {
        // Every cell is pasted in as it is, so a "|" inside a description would split its row.
        return std::string ("| ") + name + " | " + first + " | " + second + " |\n";
    };
    auto bassCut = [] (const AmpVoicing& v) {
        // The floor in dB is 20 log10(1 − share): amp 2's shares 0.8 and 0.9 read "-14.0 … -20.0
        // dB". A share must stay below 1.0 to give a finite figure.
        return format ("%.0f Hz, ", v.bassCutHz) + format ("%.1f", 20.0 * std::log10 (1.0 - v.bassCut[0])) + " … "
               + format ("%.1f dB", 20.0 * std::log10 (1.0 - v.bassCut[1]));
    };
    auto drive1 = [] (const AmpVoicing& v) {
        // Prints three values, for gains 1.0, 5.5 and 10.0: amp 1 reads "-7.5 / +10.5 / +28.5 dB".
        return format ("%+.1f", v.stage1DriveDb[0]) + " / " + format ("%+.1f", v.stage1DriveDb[1]) + " / "
               + format ("%+.1f dB", v.stage1DriveDb[2]);
    };
    auto smoother = [] (const AmpVoicing& v) {
        // Shows the orders and their -3 dB corners side by side: amp 1's orders 1 and 7 read
        // "order 1 … 7, 12.0 … 4.8 kHz".
        return format ("order %.0f", v.interstageSmoothing[0]) + format (" … %.0f, ", v.interstageSmoothing[1])
               + format ("%.1f", binomialCornerHz (v.interstageSmoothing[0]) / 1000.0) + " … "
               + format ("%.1f kHz", binomialCornerHz (v.interstageSmoothing[1]) / 1000.0);
    };
    auto toneStack = [] (const AmpVoicing& v) {
        std::string text = format ("mids %+.1f dB", v.midDb) + format (" at %.0f Hz", v.midHz) + format (" (Q %.1f)", v.midQuality);
        // The shelf appears only when trebleDb is nonzero. Amp 1 leaves it at 0.0 and so shows
        // "mids +3.5 dB at 1500 Hz (Q 0.5)" alone.
        if (v.trebleDb != 0.0)
            text += format (", treble shelf %+.1f dB", v.trebleDb) + format (" from %.0f Hz", v.trebleHz);
        return text;
    };
    // Each row ends in a newline, so the rows join straight onto the table header in
    // voicingsSection. Their order here is the order of the table.
    return row ("character", a.description, b.description)
           + row ("bass cut before the first stage: second-order shelf, corner and floor, gain 1.0 … 10.0", bassCut (a), bassCut (b))
           + row ("treble cut ahead of the first stage (first order, −3 dB), gain 1.0 … 10.0", kilohertzRange (a.inputTrebleCutHz), kilohertzRange (b.inputTrebleCutHz))
           + row ("first stage drive, gain 1.0 / 5.5 / 10.0", drive1 (a), drive1 (b))
           + row ("stage biases (asymmetry)", format ("%.2f", a.stage1Bias) + ", " + format ("%.2f", a.stage2Bias), format ("%.2f", b.stage1Bias) + ", " + format ("%.2f", b.stage2Bias))
           + row ("smoother between the stages (binomial, −3 dB), gain 1.0 … 10.0", smoother (a), smoother (b))
           + row ("second stage drive, gain 1.0 … 10.0", range (a.stage2DriveDb), range (b.stage2DriveDb))
           + row ("tone stack after the second stage", toneStack (a), toneStack (b))
           + row ("treble roll-off after the stages (second order, −3 dB), gain 1.0 … 10.0", kilohertzRange (a.outputTrebleCutHz), kilohertzRange (b.outputTrebleCutHz))
           + row ("output transformer's low cut (first order, −3 dB)", format ("%.0f Hz", a.outputLowCutHz), format ("%.0f Hz", b.outputLowCutHz))
           + row ("loudness, gain 1.0 … 10.0", format ("%.1f", a.loudnessDb[0]) + " … " + format ("%.1f dB", a.loudnessDb[1]), format ("%.1f", b.loudnessDb[0]) + " … " + format ("%.1f dB", b.loudnessDb[1]));
}

// The title and what the files are.
std::string introduction()
{
    // This is literal text. The file count, the nineteen gain settings and the configuration
    // figures are not computed from configText or from the voicings, so changing either means
    // editing this text to match.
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
    // inputTrebleCutHz[1] is the value at gain 10.0, the top of the knob: 1900 and 800 Hz read
    // "1.9 kHz (amp 1) and 0.8 kHz (amp 2)".
    const std::string lowestInputCuts = format ("%.1f kHz (amp 1)", amp1Voicing().inputTrebleCutHz[1] / 1000.0) + " and "
                                        + format ("%.1f kHz (amp 2)", amp2Voicing().inputTrebleCutHz[1] / 1000.0);
    // Adjacent literals join into one at compile time. The + works because lowestInputCuts is a
    // std::string, and the literals after it again join into one.
    return "## How the networks work\n"
           "\n"
           "- tanh is nearly linear for small arguments: a layer that scales its input into tanh's linear\n"
           "  range and back up in its output mix adds a linear combination of the residual stream, d frames\n"
           "  back, to it. A filter with a few states, state[t] = A state[t−1] + b in[t], is the sum of\n"
           "  A^n b in[t−n]; layers with dilations 1, 2, 4 … 2^(L−1) that each add A^d state[t−d] sum exactly\n"
           "  its first 2^L terms (the doubling that makes 1 / (1 − x) = (1 + x)(1 + x²)(1 + x⁴) …). So the\n"
           "  filters are a real amplifier's kind: causal and minimum phase, with no delay of their own\n"
           "  (only the short smoother between the stages, eight taps, is symmetric).\n"
           "  Each is an analogue prototype mapped by the bilinear transform, its states the real and\n"
           "  imaginary parts of one sum per pole, and its gain at DC set exactly as the truncated chain\n"
           "  realises it.\n"
           "- Stack 1, layers 1–8: the prefilter. The lows taken down to a floor by a second-order shelf\n"
           "  (the \"bass cut\": a coupling capacitor and a partly bypassed cathode), so they do not mud up\n"
           "  the distortion; then the treble cut ahead of the first grid, first order like the Miller\n"
           "  capacitance that makes it, and like it growing with the gain knob. The same states carry the\n"
           "  prefilter's output of the last seven frames.\n"
           "- Stack 1, layer 9: the first gain stage, two tanh channels with their own drive and bias; the\n"
           "  bias makes it asymmetric (even harmonics), the output bias removes its DC at rest, and the\n"
           "  biases are balanced so that a fully saturated stage adds no DC either. It runs on each of the\n"
           "  last eight frames of the prefilter's output, and a binomial smoother mixes the eight results:\n"
           "  the treble cut between the stages, with no frame to wait for.\n"
           "- Stack 1, layer 10: the second gain stage, on the smoothed first one. The gain knob sets both\n"
           "  stages' drive (the first through gain 5.5, evenly in dB on either side), the bass cut, the\n"
           "  treble cuts and the smoother's order.\n"
           "- Stack 2, layers 1–9: the output filter's states, fed by the second stage: the tone stack (a\n"
           "  peak or dip in the mids, a treble shelf), a second-order treble roll-off and the output\n"
           "  transformer's low cut, which passes no DC: the output's mean stays at zero however hard the\n"
           "  stages clip. Layer 10 adds the chain's last term and emits the output through the one z row\n"
           "  that feeds the final head; the head weight sets the output level (a make-up gain per file, so\n"
           "  that the loudness follows a gentle ramp across the gain settings).\n"
           "- Every other weight is zero: unused layers pass the residual on untouched and add nothing.\n"
           "\n"
           "The network runs at the host rate without oversampling, so whatever a stage makes above\n"
           "24 kHz folds back as inharmonic tones (aliasing: the \"digital\" fizz on high notes). A tanh\n"
           "makes little above 24 kHz while its argument moves by less than about one per sample, so the\n"
           "design keeps the arguments slow where it can: the treble cut ahead of the first stage reaches\n"
           "down to "
           + lowestInputCuts
           + " at the top of the knob, so that a high note drives\n"
             "the first stage less hard than a low one; the smoother between the stages rounds the first\n"
             "stage's edges before the second sees them; the second stage's drive stays low, and the treble\n"
             "roll-off after it takes down what it folds back above its corner. The figures are in the table\n"
             "below.\n"
             "\n"
             "\n";
}

// The voicings table and how to listen to the amps.
std::string voicingsSection()
{
    // The command's three paths are in renderListeningFiles' parameter order: models folder,
    // cabinet blob, output folder. The gains 1.0, 5.5 and 10.0 named here are written by hand to
    // match its loop.
    return "## The two voicings\n"
           "\n"
           "| | amp 1 | amp 2 |\n"
           "|---|---|---|\n"
           + voicingRows()
           + "\n"
             "To listen, render plucked notes through each amp at gains 1.0, 5.5 and 10.0 and a cabinet:\n"
             "`build-tools/tools/make-models/make_models --listen assets/models assets/impulses/ir01.bin build-tools`\n"
             "writes `AMP1-GAIN1.0.wav` … `AMP2-GAIN10.0.wav` (48000 Hz float WAV files: the six test notes\n"
             "E2 … E4, then E5, B5 and E6) and a spectrogram PNG of each into the build folder given last.\n"
             "\n"
             "The spectrograms below (0 … 24 kHz upwards, 110 dB from black to white) are of the first\n"
             "design with the first cabinet 1, of the second (aligned, linear-phase filters, 94 and 158\n"
             "samples late) with today's cabinet 1, and of this one with today's cabinet 1. Aliases are the\n"
             "lines between and across the harmonics of the last three notes.\n"
             "\n"
             "| render | first design | second design | this design |\n"
             "|---|---|---|---|\n"
             "| amp 1, gain 5.5 | ![](sonograms/before-AMP1-GAIN5.5.png) | ![](sonograms/after-AMP1-GAIN5.5.png) | ![](sonograms/third-AMP1-GAIN5.5.png) |\n"
             "| amp 1, gain 10.0 | ![](sonograms/before-AMP1-GAIN10.0.png) | ![](sonograms/after-AMP1-GAIN10.0.png) | ![](sonograms/third-AMP1-GAIN10.0.png) |\n"
             "| amp 2, gain 5.5 | ![](sonograms/before-AMP2-GAIN5.5.png) | ![](sonograms/after-AMP2-GAIN5.5.png) | ![](sonograms/third-AMP2-GAIN5.5.png) |\n"
             "| amp 2, gain 10.0 | ![](sonograms/before-AMP2-GAIN10.0.png) | ![](sonograms/after-AMP2-GAIN10.0.png) | ![](sonograms/third-AMP2-GAIN10.0.png) |\n"
             "\n";
}

// How the measurements are made, up to the head of their table.
std::string measurementsIntroduction()
{
    // Ends with the header and separator of a thirteen-column table. Each row written in
    // modelsReadme must have the same thirteen cells in the same order.
    return "## Measurements\n"
           "\n"
           "Measured by the tool through the project's own `neural::createModel`, on fixed signals at\n"
           "48000 Hz: a sine of 218.2 Hz (220 samples per period) at −30, −18 and −6 dBFS peak, total\n"
           "harmonic distortion of harmonics 2 … 90 after the model has settled; and six decaying plucked\n"
           "notes (E2 … E4, 0.5 s each, −6 dBFS peak), whose output RMS is the \"loudness\" written into\n"
           "each file's metadata.\n"
           "\n"
           "Aliasing: sines of 659 Hz and 1318 Hz (E5 and E6) at −12, −6 and 0 dBFS peak, 32768 samples\n"
           "after the model has settled under a Blackman-Harris window; the energy off the harmonic series\n"
           "(every bin but DC and the harmonics below 24 kHz, six bins either side) against the harmonic\n"
           "energy. Small signal: the network's response to an impulse of ±0.002 (the difference of the\n"
           "two, so the rest level and even-order distortion cancel); its highest minus its lowest point\n"
           "over 100 Hz … 2 kHz, at twelfth-octave points; the sample at which it is largest (when a click\n"
           "comes out) and its group delay at 1 kHz. Strum offset: the output's mean over an open E major\n"
           "chord strummed downwards (15 ms from string to string, 1 s, −6 dBFS peak), in full scale.\n"
           "\n"
           "Every setting meets the goals: a click out at its peak within 12 samples; aliasing at most\n"
           "−50 dB at 659 Hz and −40 dB at 1318 Hz at −12 dBFS, and at −6 dBFS from gain 8.0 up; no offset\n"
           "beyond ±0.002; THD at −18 dBFS within 25 % of the second design's; small-signal spread at gain\n"
           "1.0 within 8 dB (amp 1) and 12 dB (amp 2). The second design came out 94 (amp 1) and\n"
           "158 (amp 2) samples late, measured up to −46.9 / −38.7 dB of aliasing at −6 dBFS and −40.0 /\n"
           "−31.8 dB at 0 dBFS (AMP2-GAIN10.0), and an offset of −0.019 over the strum (AMP2-GAIN10.0).\n"
           "\n"
           "| file | THD −30 dBFS | THD −18 dBFS | THD −6 dBFS | level, −18 dBFS sine | loudness | aliasing −12 dBFS, 659 / 1318 Hz | aliasing −6 dBFS | aliasing 0 dBFS | small signal 100 Hz … 2 kHz | click peak | group delay 1 kHz | strum offset |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
}

std::string aliasingCell (const double (&pair)[2])
{
    // Element 0 is the 659 Hz figure and element 1 the 1318 Hz one, as in aliasingFrequenciesHz:
    // {-55.2, -43.1} reads "-55.2 / -43.1 dB".
    return format ("%.1f", pair[0]) + " / " + format ("%.1f dB", pair[1]);
}

} // namespace

std::string modelsReadme (const std::vector<ModelFigures>& table)
{
    // Sections are joined in reading order. The measurements table's header closes the last one,
    // so the rows follow directly.
    std::string text = introduction() + howTheNetworksWork() + voicingsSection() + measurementsIntroduction();
    // Writes one row per entry, in the caller's order. aliasingDb[0], [1] and [2] fill the -12, -6
    // and 0 dBFS columns, as aliasingLevelsDb orders them. "%%" prints a literal percent sign.
    // clickPeakSample, an int, is widened to double for "%.0f". "%+.5f" always signs the strum
    // offset, so 0.00012 reads "+0.00012". An empty table leaves the header with no rows.
    for (const auto& row : table)
        text += "| " + row.fileName + " | " + format ("%.2f %%", row.thdPercent[0]) + " | " + format ("%.2f %%", row.thdPercent[1]) + " | "
                + format ("%.2f %%", row.thdPercent[2]) + " | " + format ("%.1f dBFS", row.sineLevelDb) + " | " + format ("%.2f dB", row.loudnessDb)
                + " | " + aliasingCell (row.aliasingDb[0]) + " | " + aliasingCell (row.aliasingDb[1]) + " | " + aliasingCell (row.aliasingDb[2])
                + " | " + format ("%.1f dB", row.smallSignalSpreadDb) + " | " + format ("%.0f", row.clickPeakSample)
                + " | " + format ("%.1f samples", row.groupDelaySamples) + " | " + format ("%+.5f", row.strumOffset) + " |\n";
    // The blank line before the closing note ends the Markdown table there.
    text += "\n"
            "Regenerate with `scripts/make-assets` (or `tools/make-models/generate.sh <tools build dir>\n"
            "<repo root>`); the output is byte for byte the same on every run.\n";
    return text;
}

} // namespace ampdesign
