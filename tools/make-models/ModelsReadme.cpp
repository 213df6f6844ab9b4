#include "ModelsReadme.h"

#include "AmpVoicing.h"

#include <cstdio>

namespace ampdesign
{

namespace
{
std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}
std::string range(const double (&db)[2])
{
    return format("%+.0f", db[0]) + " … " + format("%+.0f dB", db[1]);
}

std::string voicingRows()
{
    const AmpVoicing& a = amp1Voicing();
    const AmpVoicing& b = amp2Voicing();
    auto row = [](const char* name, const std::string& first, const std::string& second) {
        return std::string("| ") + name + " | " + first + " | " + second + " |\n";
    };
    return row("bass cut before the first stage", format("%.0f %%", 100 * a.bassCut), format("%.0f %%", 100 * b.bassCut)) +
           row("first stage drive, gain 1.0 … 10.0", range(a.stage1DriveDb), range(b.stage1DriveDb)) +
           row("second stage drive", range(a.stage2DriveDb), range(b.stage2DriveDb)) +
           row("stage biases (asymmetry)", format("%.2f", a.stage1Bias) + ", " + format("%.2f", a.stage2Bias),
               format("%.2f", b.stage1Bias) + ", " + format("%.2f", b.stage2Bias)) +
           row("tone stack lows / mids / highs",
               format("%.2f", a.bassLevel) + " / " + format("%.2f", a.midLevel) + " / " + format("%.2f", a.trebleLevel),
               format("%.2f", b.bassLevel) + " / " + format("%.2f", b.midLevel) + " / " + format("%.2f", b.trebleLevel)) +
           row("power stage drive", format("%.2f", a.powerDrive), format("%.2f", b.powerDrive)) +
           row("loudness, gain 1.0 … 10.0", format("%.1f", a.loudnessDb[0]) + " … " + format("%.1f dB", a.loudnessDb[1]),
               format("%.1f", b.loudnessDb[0]) + " … " + format("%.1f dB", b.loudnessDb[1]));
}

} // namespace

std::string modelsReadme(const std::vector<ModelFigures>& table)
{
    std::string text =
        "# Factory amp models\n"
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
        "\n"
        "## How the networks work\n"
        "\n"
        "- tanh is nearly linear for small arguments: a layer that scales its input down by 0.01 into tanh\n"
        "  and back up by 100 in its output mix adds a 3-tap FIR to the residual stream. Cascades of\n"
        "  (1, 2, 1) / 4 smoothers over dilations 1, 2, 4 … make triangular windows, smooth low-passes.\n"
        "- Stack 1, layers 1–5: the input minus a share (\"bass cut\") of its 63-tap triangular low-pass\n"
        "  (−6 dB near 650 Hz), so the lows do not mud up the distortion.\n"
        "- Stack 1, layers 6 and 7: two gain stages, each two tanh channels with their own drive and bias;\n"
        "  the bias makes them asymmetric (even harmonics) and the output bias removes their DC at rest;\n"
        "  the biases are balanced so that a fully saturated stage adds no DC either.\n"
        "  The gain knob sets both stages' drive, evenly in dB from setting 1.0 to 10.0.\n"
        "- Stack 2, layers 1–5: the tone stack, three aligned bands of the preamp signal (lows, mids,\n"
        "  highs from differences of triangular low-passes, crossing near 650 Hz and 1.3 kHz) with their\n"
        "  own levels; the highs are smoothed (−3 dB near 4 kHz) against fizz.\n"
        "- Stack 2, layer 6: the power stage, four milder tanh channels whose activations alone feed the\n"
        "  final head; the head weights set the output level (a make-up gain per file, so that the\n"
        "  loudness follows a gentle ramp across the gain settings) and the head bias removes the DC.\n"
        "- Every other weight is zero: unused layers pass the residual on untouched and add nothing.\n"
        "  The input-to-output delay is 62 samples (1.3 ms).\n"
        "\n"
        "\n"
        "## The two voicings\n"
        "\n"
        "| | amp 1 | amp 2 |\n"
        "|---|---|---|\n"
        "| character | " + amp1Voicing().description + " | " + amp2Voicing().description + " |\n" +
        voicingRows() +
        "\n"
        "To listen, render the plucked test notes through a model and a cabinet:\n"
        "`make_models --listen assets/models/AMP2-GAIN7.0.json assets/impulses/ir01.bin out.wav`\n"
        "(a 48000 Hz float WAV file; `sox out.wav -n spectrogram` draws it).\n"
        "\n"
        "## Measurements\n"
        "\n"
        "Measured by the tool through the project's own `neural::createModel`, on fixed signals at\n"
        "48000 Hz: a sine of 218.2 Hz (220 samples per period) at −30, −18 and −6 dBFS peak, total\n"
        "harmonic distortion of harmonics 2 … 90 after the model has settled; and six decaying plucked\n"
        "notes (E2 … E4, 0.5 s each, −6 dBFS peak), whose output RMS is the \"loudness\" written into\n"
        "each file's metadata.\n"
        "\n"
        "| file | THD −30 dBFS | THD −18 dBFS | THD −6 dBFS | level, −18 dBFS sine | loudness |\n"
        "|---|---|---|---|---|---|\n";
    for (const auto& row : table)
        text += "| " + row.fileName + " | " + format("%.2f %%", row.thdPercent[0]) + " | " +
                format("%.2f %%", row.thdPercent[1]) + " | " + format("%.2f %%", row.thdPercent[2]) + " | " +
                format("%.1f dBFS", row.sineLevelDb) + " | " + format("%.2f dB", row.loudnessDb) + " |\n";
    text += "\n"
            "Regenerate with `scripts/make-assets` (or `tools/make-models/generate.sh <tools build dir>\n"
            "<repo root>`); the output is byte for byte the same on every run.\n";
    return text;
}

} // namespace ampdesign
