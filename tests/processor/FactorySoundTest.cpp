// The embedded amp models through the embedded cabinets, with the program's
// own convolver.
#include "dsp/ImpulseResponse.h"
#include "dsp/IrSampleData.h"
#include "neural/ModelFactory.h"
#include "processor/AmpModelFile.h"
#include "processor/EmbeddedResource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr int responseLength = 1024;

int peakSample (const std::vector<double>& signal)
{
    int peak = 0;
    for (int n = 1; n < (int) signal.size(); ++n)
        if (std::abs (signal[(size_t) n]) > std::abs (signal[(size_t) peak]))
            peak = n;
    return peak;
}

// The model's output after a one-sample click, less its output at rest.
std::vector<double> clickResponse (int amp, double gainSetting, double click)
{
    const auto resource = findEmbeddedResource (ampModelFileName (amp, gainSetting));
    std::vector<double> rest (responseLength, 0.0), clicked (responseLength, 0.0);
    clicked[0] = click;
    for (auto* signal : { &rest, &clicked })
    {
        neural::ModelData data;
        EXPECT_TRUE (readAmpModelText (resource.data, (size_t) resource.size, data));
        const auto model = neural::createModel (data);
        model->processSamples (signal->data(), signal->data(), responseLength);
        model->advance (responseLength);
    }
    for (int n = 0; n < responseLength; ++n)
        clicked[(size_t) n] -= rest[(size_t) n];
    return clicked;
}

// A signal through a fresh convolver of factory cabinet number.
std::vector<double> throughCabinet (int number, std::vector<double> signal)
{
    const auto blob = findEmbeddedResource ("ir" + juce::String (number).paddedLeft ('0', 2) + ".bin");
    dsp::ImpulseResponse cabinet (dsp::readIrSampleBlob (blob.data, (size_t) blob.size), 48000.0);
    cabinet.reserveFrames (1, signal.size());
    double* channel = signal.data();
    double** output = cabinet.processFrames (&channel, 1, signal.size());
    return std::vector<double> (output[0], output[0] + signal.size());
}

// With a cabinet after it, an amp still sounds on time: a click comes out
// little later than through the cabinet alone, whatever the cabinet's own
// ringing. The loud click stays at -12 dBFS: one sample at -6 dBFS drives the
// high-gain settings so far into clipping that their output is a broad pulse,
// whose peak through a cabinet lands on the cabinet's low ringing.
TEST (FactorySound, aClickThroughEachCabinetComesOutWithinTwelveSamplesOfTheCabinetAlone)
{
    std::vector<int> cabinetPeaks;
    for (int number = 1; number <= 18; ++number)
    {
        std::vector<double> click (responseLength, 0.0);
        click[0] = 1.0;
        cabinetPeaks.push_back (peakSample (throughCabinet (number, click)));
    }

    for (int amp = 1; amp <= 2; ++amp)
        for (int step = 0; step < 19; ++step)
            for (double click : { 0.002, 0.25 })
            {
                const auto response = clickResponse (amp, 1.0 + 0.5 * step, click);
                for (int number = 1; number <= 18; ++number)
                    EXPECT_LE (peakSample (throughCabinet (number, response)) - cabinetPeaks[(size_t) number - 1], 12)
                        << ampModelFileName (amp, 1.0 + 0.5 * step) << " through cabinet " << number << ", click of " << click;
            }
}

} // namespace
