// Generates the eighteen factory cabinet impulse responses (assets/impulses/
// ir01.bin … ir18.bin) and their README. Usage: make_impulses <output folder>
#include "CabinetRenderer.h"
#include "CabinetVoicing.h"
#include "IrBlobFile.h"
#include "ResponseFigures.h"

#include "dsp/IrSampleData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The loudest response's largest sample after normalisation; leaves headroom
// in the float samples as a recorded file would.
constexpr double targetPeak = 0.95;

// Pads the number to two digits: 7 gives "ir07.bin" and 18 gives "ir18.bin".
std::string blobName (int number)
{
    char name[16];
    std::snprintf (name, sizeof name, "ir%02d.bin", number);
    return name;
}

// The pattern must hold exactly one conversion that takes a double; snprintf cuts any text past 63
// characters.
std::string format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof text, pattern, value);
    return text;
}

// Reads the file just written back through dsp::readIrSampleBlob, so the check covers that
// parser's reading of the layout as well as the write.
bool readsBack (const std::string& path, const std::vector<float>& samples)
{
    std::ifstream file (path, std::ios::binary);
    const std::string bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    const auto data = dsp::readIrSampleBlob (bytes.data(), bytes.size());
    // The rate is compared exactly, which holds because its bits were written unchanged; the
    // samples must match element by element.
    return data.sampleRate == cabinet::renderRate && data.samples == samples;
}

// What the files are, how they are made and how they are measured, up to the
// head of the figures table.
std::string readmeIntroduction (double inBandGainDb)
{
    // The break-up range is printed from a default CabinetVoicing, so with breakUpDb 7.5 it reads
    // "3.75 to 7.5". The byte counts in the text are 8 + 4 × samples (9600 gives 38408, 24000
    // gives 96008) and must change with the lengths in CabinetVoicing.cpp. The in-band gain prints
    // with its sign, so −6.02 dB appears as "-6.0".
    return "# Factory cabinet impulse responses\n"
           "\n"
           "`ir01.bin` … `ir18.bin` are the eighteen factory cabinet impulse responses (\"Vexmire 1\" …\n"
           "\"Vexmire 18\"), embedded into the program through the `VexmireAssets` binary-data target.\n"
           "Each file is a sample blob: the sample rate 48000.0 as a little-endian double, then the samples\n"
           "as little-endian 32-bit floats. Numbers 8, 9, 12, 13 and 17 hold 9600 samples (38408 bytes),\n"
           "the others 24000 samples (96008 bytes); the convolver keeps the first 8192.\n"
           "\n"
           "They are synthesised, not recorded. `tools/make-impulses` renders each one from a recipe:\n"
           "a 4th-order high-pass (the cabinet's low cut), a peak for the cone and box resonance, a low-mid\n"
           "dip or bump, a presence peak, the cone break-up, and a 4th-order plus a 2nd-order low-pass (the\n"
           "roll-off of a guitar speaker). Above about 1 kHz a cone no longer moves as one piece and rings\n"
           "in many narrow modes; a close microphone hears them as several dB of fine peaks and dips. The\n"
           "recipe has seventeen of them, one in each sixth of an octave from 1 to 7 kHz, peaks and dips in\n"
           "turn, of "
           + format ("%.2f", cabinet::CabinetVoicing().breakUpDb / 2.0) + " to " + format ("%.1f", cabinet::CabinetVoicing().breakUpDb) + " dB and Q 8 to 16, placed and sized by a fixed-seed generator.\n"
                                                                                                                                          "Multi-speaker cabinets add the other speakers later, quieter and darker; open backs add the\n"
                                                                                                                                          "inverted back wave reaching the microphone around the cabinet and once more off the floor.\n"
                                                                                                                                          "Every response has decayed by more than 80 dB at sample 4000; a raised-cosine fade from there\n"
                                                                                                                                          "to sample 6000 ends it in exact zeros.\n"
                                                                                                                                          "All are scaled to the same in-band level (mean power gain over 200 Hz … 4 kHz) of "
           + format ("%+.1f", inBandGainDb) + " dB,\n"
                                              "so switching cabinets does not jump in loudness; the loudest peak is "
           + format ("%.2f", targetPeak) + ".\n"
                                           "\n"
                                           "Regenerate with `scripts/make-assets` (or `tools/make-impulses/generate.sh <tools build dir>\n"
                                           "<repo root>`); the output is byte for byte the same on every run.\n"
                                           "\n"
                                           "Measured figures, relative to the in-band level and read off the third-octave smoothed response\n"
                                           "(mean power over a sixth of an octave either side, on 96 points per octave), so that the\n"
                                           "break-up modes do not stand in for the broad shape: low cut = lowest frequency at −6 dB;\n"
                                           "resonance and presence = highest point between 60 and 250 Hz and between 1.5 and 5 kHz;\n"
                                           "roll-off = first frequency above 4 kHz at −12 dB; decay = time for the energy decay curve to\n"
                                           "fall by 60 dB; fine structure = RMS of the unsmoothed response about the smoothed one over\n"
                                           "1 … 6 kHz.\n"
                                           "\n"
                                           "| n | samples | character | low cut | resonance | presence | roll-off | at 10 kHz | decay | peak | fine structure |\n"
                                           "|---|---|---|---|---|---|---|---|---|---|---|\n";
}

// One row of measured figures per cabinet.
std::string figuresRows (const std::vector<cabinet::CabinetVoicing>& voicings,
                         const std::vector<cabinet::ResponseFigures>& figures)
{
    // voicings[i] and figures[i] must describe the same cabinet; main fills figures in the same
    // order and to the same length.
    std::string text;
    for (size_t i = 0; i < voicings.size(); ++i)
    {
        const auto& v = voicings[i];
        const auto& f = figures[i];
        // A resonance of 105 Hz at +4.84 dB comes out as "105 Hz +4.8 dB", because the dB pattern
        // carries its own leading space.
        text += "| " + std::to_string (v.number) + " | " + std::to_string (v.sampleCount) + " | " + v.character + " | " + format ("%.0f Hz", f.lowCutHz) + " | " + format ("%.0f Hz", f.resonanceHz) + format (" %+.1f dB", f.resonanceDb) + " | " + format ("%.0f Hz", f.presenceHz) + format (" %+.1f dB", f.presenceDb) + " | " + format ("%.0f Hz", f.rollOffHz) + " | " + format ("%.1f dB", f.at10kDb) + " | " + format ("%.0f ms", f.decayMs) + " | " + format ("%.2f", f.peak) + " | " + format ("%.1f dB", f.fineStructureDb) + " |\n";
    }

    return text;
}

// The closest pair and the table of every pair's distance.
std::string distancesSection (const std::vector<cabinet::CabinetVoicing>& voicings,
                              const std::vector<cabinet::ResponseFigures>& figures)
{
    std::string text;
    // Starts far above any real distance so the first pair always replaces it; with fewer than two
    // cabinets it stays 1e9.
    double closest = 1e9;
    for (size_t a = 0; a < figures.size(); ++a)
        for (size_t b = a + 1; b < figures.size(); ++b)
            closest = std::min (closest, cabinet::thirdOctaveDistanceDb (figures[a], figures[b]));
    // The distance is symmetric, so the search for the minimum looks only at pairs with a below b;
    // the matrix below prints both halves.
    text += "\n"
            "## How far apart they are\n"
            "\n"
            "The distance of two cabinets: the RMS over the 21 third-octave bands from 80 Hz to 8 kHz of the\n"
            "difference of their band levels (each relative to its own in-band level), in dB. The closest\n"
            "pair is "
            + format ("%.1f", closest) + " dB apart.\n"
                                         "\n"
                                         "| |";
    for (const auto& v : voicings)
        text += " " + std::to_string (v.number) + " |";
    // The separator needs one column for the row labels plus one per cabinet, matching the header
    // row just built.
    text += "\n|---|";
    for (size_t i = 0; i < voicings.size(); ++i)
        text += "---|";
    text += "\n";
    // One row per cabinet; the diagonal cell is left empty rather than showing a zero distance.
    for (size_t a = 0; a < figures.size(); ++a)
    {
        text += "| " + std::to_string (voicings[a].number) + " |";
        for (size_t b = 0; b < figures.size(); ++b)
            text += a == b ? std::string (" |") : " " + format ("%.1f", cabinet::thirdOctaveDistanceDb (figures[a], figures[b])) + " |";
        text += "\n";
    }
    return text;
}

// The introduction ends with the figures table's header, so the rows must follow it directly,
// before the distance section.
std::string readme (const std::vector<cabinet::CabinetVoicing>& voicings,
                    const std::vector<cabinet::ResponseFigures>& figures, double inBandGainDb)
{
    return readmeIntroduction (inBandGainDb) + figuresRows (voicings, figures) + distancesSection (voicings, figures);
}

} // namespace

int main (int argc, char** argv)
{
    // Wrong usage exits with 2; any write or read-back failure below exits with 1.
    if (argc != 2)
    {
        std::cerr << "usage: make_impulses <output folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    const auto& voicings = cabinet::factoryVoicings();

    // Same in-band level for all, then one common factor for the peak.
    std::vector<std::vector<double>> responses;
    // Each response is first scaled on its own to 0 dB in-band. loudestPeak then collects the
    // largest sample over all of them after that scaling.
    double loudestPeak = 0.0;
    for (const auto& voicing : voicings)
    {
        auto response = cabinet::renderCabinet (voicing);
        // inBandDb is the mean power over 200 Hz … 4 kHz in dB, so 10^(−inBandDb/20) brings it to
        // 0 dB. An in-band level of +6 dB gives a gain of about 0.501.
        const double gain = std::pow (10.0, -cabinet::measureResponse (response, cabinet::renderRate).inBandDb / 20.0);
        for (double& sample : response)
            sample *= gain;
        for (double sample : response)
            loudestPeak = std::max (loudestPeak, std::abs (sample));
        responses.push_back (std::move (response));
    }
    // One factor for all of them keeps their in-band levels equal while the loudest peak lands at
    // targetPeak. A loudest peak of 1.9 gives a factor of 0.5, which the README reports as −6.0
    // dB.
    const double common = targetPeak / loudestPeak;

    std::vector<cabinet::ResponseFigures> figures;
    for (size_t i = 0; i < voicings.size(); ++i)
    {
        // samples is what the file stores. stored holds the same float-rounded values widened back
        // to double, so the README figures describe the file and not the unrounded render.
        std::vector<float> samples;
        std::vector<double> stored;
        for (double sample : responses[i])
        {
            samples.push_back (static_cast<float> (sample * common));
            stored.push_back (samples.back());
        }
        const std::string path = folder + "/" + blobName (voicings[i].number);
        // The read-back runs only when the write succeeded, and the first failure ends the run
        // before later files and the README.
        if (! cabinet::writeIrBlob (path, cabinet::renderRate, samples) || ! readsBack (path, samples))
        {
            std::cerr << "make_impulses: cannot write " << path << "\n";
            return 1;
        }
        // Measured after the common factor, so peak shows the stored scale (0.95 for the loudest),
        // while the level figures stay relative to each response's own in-band level.
        figures.push_back (cabinet::measureResponse (stored, cabinet::renderRate));
    }

    std::ofstream file (folder + "/README.md", std::ios::binary | std::ios::trunc);
    // Every response was brought to 0 dB in-band before the common factor, so the factor in dB is
    // the in-band gain of all of them.
    file << readme (voicings, figures, 20.0 * std::log10 (common));
    // The stream state covers both a failed open and a failed write.
    if (! file)
    {
        std::cerr << "make_impulses: cannot write the README\n";
        return 1;
    }
    return 0;
}
