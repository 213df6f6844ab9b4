// Checks the 38 committed factory amp model files.
#include "neural/ModelData.h"
#include "neural/ModelFactory.h"
#include "neural/wavenet/LayerStackConfig.h"

#include "ReferenceWaveNet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// pi to double precision, for building sines and DFT bins.
constexpr double pi = 3.14159265358979323846;

// One factory file, named by amp (1 or 2) and gain setting (1.0 to 10.0 in steps of 0.5).
struct FactoryModel
{
    int amp;
    double gainSetting;
    std::string fileName() const
    {
        char name[32];
        // %.1f keeps one decimal, e.g. amp 2 at gain 7.5 gives "AMP2-GAIN7.5.json" and gain 1.0
        // gives "GAIN1.0".
        std::snprintf (name, sizeof name, "AMP%d-GAIN%.1f.json", amp, gainSetting);
        return name;
    }
};

// 2 amps x 19 steps = 38 models. 1.0 + 0.5 x step is exact in binary, so == comparisons with the
// figures table and the file's "gain" hold.
std::vector<FactoryModel> allFactoryModels()
{
    std::vector<FactoryModel> models;
    for (int amp = 1; amp <= 2; ++amp)
        for (int step = 0; step < 19; ++step)
            models.push_back ({ amp, 1.0 + 0.5 * step });
    return models;
}

std::string readModelText (const FactoryModel& model)
{
    // A missing file leaves the stream failed and the string empty, which the layout test reports.
    std::ifstream file (std::string (VEXMIRE_SOURCE_DIR) + "/assets/models/" + model.fileName(), std::ios::binary);
    return std::string ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
}

// The top level into a ModelData as the processor reads it: only floating-point
// weight tokens count.
neural::ModelData modelData (const nlohmann::ordered_json& file)
{
    neural::ModelData data;
    data.version = file.at ("version").get<std::string>();
    data.architecture = file.at ("architecture").get<std::string>();
    data.config = file.at ("config");
    data.metadata = file.at ("metadata");
    // Integer tokens are dropped here; the layout test requires every weight to be a float token,
    // so none are lost for factory files.
    for (const auto& weight : file.at ("weights"))
        if (weight.is_number_float())
            data.weights.push_back (weight.get<float>());
    data.expectedSampleRate = file.at ("sample_rate").get<double>();
    return data;
}

const nlohmann::json& factoryConfig()
{
    // Parsed once; the check compares it after converting the file's ordered_json to json, whose
    // objects ignore key order.
    static const nlohmann::json config = nlohmann::json::parse (R"({
        "layers": [
            {"input_size": 1, "condition_size": 1, "head_size": 8, "channels": 16, "kernel_size": 3,
             "dilations": [1, 2, 4, 8, 16, 32, 64, 128, 256, 512], "activation": "Tanh",
             "gated": false, "head_bias": false},
            {"input_size": 16, "condition_size": 1, "head_size": 1, "channels": 8, "kernel_size": 3,
             "dilations": [1, 2, 4, 8, 16, 32, 64, 128, 256, 512], "activation": "Tanh",
             "gated": false, "head_bias": true}
        ],
        "head": null,
        "head_scale": 0.02
    })");
    return config;
}

// THD (harmonics 2 … 40) of a -18 dBFS sine of 48000 / 240 Hz, after the
// model has settled past both stacks' receptive fields.
double thdPercent (neural::DSP& model)
{
    // A 240-sample period at 48 kHz is 200 Hz. 4096 samples settle and are ignored, then 8 whole
    // periods (1920 samples) are analysed.
    constexpr int period = 240, settle = 4096, periods = 8;
    std::vector<double> signal (settle + periods * period);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = std::pow (10.0, -18.0 / 20.0) * std::sin (2.0 * pi * static_cast<double> (n % period) / period);
    // The output overwrites signal in place.
    model.processSamples (signal.data(), signal.data(), static_cast<int32_t> (signal.size()));
    model.advance (static_cast<int32_t> (signal.size()));

    // Correlates with h cycles per period across whole periods, so each harmonic's power is
    // separated from the others.
    auto power = [&] (int harmonic) {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < periods * period; ++n)
        {
            re += signal[settle + n] * std::cos (2.0 * pi * harmonic * n / period);
            im += signal[settle + n] * std::sin (2.0 * pi * harmonic * n / period);
        }
        return re * re + im * im;
    };
    double harmonics = 0.0;
    for (int h = 2; h <= 40; ++h)
        harmonics += power (h);
    // The root of harmonics 2..40 over the fundamental, in percent; harmonic 40 is at 8 kHz.
    return 100.0 * std::sqrt (harmonics / power (1));
}

// Each call parses the file and builds a new model, so every measurement starts from the model's
// initial state.
std::unique_ptr<neural::DSP> factoryModel (const FactoryModel& model)
{
    auto data = modelData (nlohmann::ordered_json::parse (readModelText (model)));
    return neural::createModel (data);
}

// Energy off the harmonic series against the harmonic energy, in dB, for a
// sine of peakDb dBFS. One second holds a whole number of periods of 659 Hz
// and 1318 Hz, so every harmonic falls on a DFT bin and a fold-back (a
// harmonic above 24 kHz mirrored into the band) falls between them.
double aliasingDb (neural::DSP& model, double frequencyHz, double peakDb)
{
    // 8192 settling samples, then exactly one second (48000 samples) analysed.
    constexpr int settle = 8192, length = 48000;
    std::vector<double> signal (settle + length);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = std::pow (10.0, peakDb / 20.0) * std::sin (2.0 * pi * frequencyHz * static_cast<double> (n) / 48000.0);
    model.processSamples (signal.data(), signal.data(), static_cast<int32_t> (signal.size()));
    model.advance (static_cast<int32_t> (signal.size()));

    double mean = 0.0;
    for (int n = 0; n < length; ++n)
        mean += signal[settle + n] / length;
    double total = 0.0;
    for (int n = 0; n < length; ++n)
        total += (signal[settle + n] - mean) * (signal[settle + n] - mean);
    double harmonic = 0.0;
    // Harmonics up to 24 kHz: 36 of them for 659 Hz (36 x 659 = 23724) and 18 for 1318 Hz.
    for (int h = 1; h * frequencyHz < 24000.0; ++h)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const double phase = 2.0 * pi * h * frequencyHz * n / 48000.0;
            re += signal[settle + n] * std::cos (phase);
            im += signal[settle + n] * std::sin (phase);
        }
        // 2|X|^2 / N equals a sinusoid's sum of squares (N A^2 / 2 for amplitude A), so it is
        // comparable with total.
        harmonic += 2.0 * (re * re + im * im) / length;
    }
    // The 1e-30 floor keeps the log finite if rounding makes the harmonic share reach the total.
    // -60 dB means the off-harmonic energy is a millionth of the harmonic energy.
    return 10.0 * std::log10 (std::max (total - harmonic, 1e-30) / harmonic);
}

// Highest minus lowest point of the small-signal response over 100 Hz … 2 kHz,
// from the difference of the responses to a small positive and negative impulse.
double smallSignalSpreadDb (const FactoryModel& factory)
{
    constexpr int settle = 8192, length = 8192;
    std::vector<double> responses[2];
    for (int sign = 0; sign < 2; ++sign)
    {
        auto model = factoryModel (factory);
        responses[sign].assign (settle + length, 0.0);
        // Each sign gets its own fresh model, with an impulse of ±2e-3 at sample 8192.
        responses[sign][settle] = sign == 0 ? 2e-3 : -2e-3;
        model->processSamples (responses[sign].data(), responses[sign].data(), settle + length);
        model->advance (settle + length);
    }
    double highest = -1e9, lowest = 1e9;
    // Semitone steps from 100 Hz, 52 frequencies up to about 1975 Hz.
    for (double f = 100.0; f <= 2000.0; f *= std::pow (2.0, 1.0 / 12.0))
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < length; ++n)
        {
            // Subtracting cancels the rest output and any part of the response that does not
            // change sign with the impulse; dividing by 4e-3 scales it to a unit impulse.
            const double h = (responses[0][settle + n] - responses[1][settle + n]) / 4e-3;
            re += h * std::cos (2.0 * pi * f * n / 48000.0);
            im += h * std::sin (2.0 * pi * f * n / 48000.0);
        }
        const double db = 10.0 * std::log10 (re * re + im * im);
        highest = std::max (highest, db);
        lowest = std::min (lowest, db);
    }
    return highest - lowest;
}

// Where the output's change from its rest is largest after a one-sample
// click of the given height.
int clickPeakSample (const FactoryModel& factory, double click)
{
    constexpr int length = 4096;
    // One run stays at rest and one starts with the click, each on its own fresh model, so the
    // difference holds only the click's effect.
    std::vector<double> rest (length, 0.0), clicked (length, 0.0);
    clicked[0] = click;
    for (auto* signal : { &rest, &clicked })
    {
        auto model = factoryModel (factory);
        model->processSamples (signal->data(), signal->data(), length);
        model->advance (length);
    }
    int peak = 0;
    // Strict > keeps the earliest sample when peaks tie.
    for (int n = 1; n < length; ++n)
        if (std::abs (clicked[n] - rest[n]) > std::abs (clicked[peak] - rest[peak]))
            peak = n;
    return peak;
}

// An open E major chord strummed downwards, the strings 15 ms apart, each a
// decaying pluck rich in harmonics; 1 s, peak -6 dBFS.
std::vector<double> strum()
{
    // Open strings of the E major chord; string s starts 720 samples (15 ms) after the previous
    // one.
    const double stringsHz[] = { 82.41, 123.47, 164.81, 207.65, 246.94, 329.63 };
    std::vector<double> signal (48000, 0.0);
    for (int s = 0; s < 6; ++s)
        for (size_t n = 0; n + 720 * s < signal.size(); ++n)
        {
            const double t = static_cast<double> (n) / 48000.0;
            double sample = 0.0;
            // Harmonics below 8 kHz with amplitude 1/h, decaying at 3 + 1.5h per second, so higher
            // harmonics fade faster.
            for (int h = 1; h * stringsHz[s] < 8000.0; ++h)
                sample += std::sin (2.0 * pi * h * stringsHz[s] * t) / h * std::exp (-t * (3.0 + 1.5 * h));
            // A 48-sample (1 ms) onset ramp avoids a step at each pluck.
            signal[n + 720 * s] += sample * std::min (1.0, static_cast<double> (n) / 48.0);
        }
    double peak = 0.0;
    for (double sample : signal)
        peak = std::max (peak, std::abs (sample));
    for (double& sample : signal)
        sample *= 0.5 / peak;
    return signal;
}

// The figures of the design these files replaced, by this file's measures: the
// character the current design keeps close to.
struct PreviousFigures
{
    int amp;
    double gainSetting, thdPercent, aliasing659Db, aliasing1318Db; // -18 and -12 dBFS
};

const PreviousFigures& previousFigures (const FactoryModel& model)
{
    // Indexed by amp and gain setting; throws out_of_range naming the file if a model has no row.
    static const PreviousFigures table[] = {
        { 1, 1.0, 0.50, -130.3, -130.3 },
        { 1, 1.5, 0.63, -132.1, -131.0 },
        { 1, 2.0, 0.80, -132.1, -130.9 },
        { 1, 2.5, 1.01, -132.0, -132.9 },
        { 1, 3.0, 1.27, -133.3, -133.8 },
        { 1, 3.5, 1.60, -133.5, -134.3 },
        { 1, 4.0, 2.01, -134.5, -134.0 },
        { 1, 4.5, 2.52, -137.5, -134.4 },
        { 1, 5.0, 3.15, -134.6, -137.0 },
        { 1, 5.5, 3.91, -136.0, -134.3 },
        { 1, 6.0, 4.83, -135.3, -134.6 },
        { 1, 6.5, 5.93, -135.4, -121.2 },
        { 1, 7.0, 7.27, -134.6, -103.3 },
        { 1, 7.5, 9.00, -133.8, -89.6 },
        { 1, 8.0, 11.29, -116.2, -79.6 },
        { 1, 8.5, 14.23, -100.4, -72.3 },
        { 1, 9.0, 17.73, -89.1, -66.9 },
        { 1, 9.5, 21.52, -81.0, -63.0 },
        { 1, 10.0, 25.31, -75.2, -60.1 },
        { 2, 1.0, 0.63, -122.3, -122.3 },
        { 2, 1.5, 0.84, -124.7, -124.4 },
        { 2, 2.0, 1.13, -126.5, -126.3 },
        { 2, 2.5, 1.51, -129.2, -127.3 },
        { 2, 3.0, 2.03, -130.1, -129.3 },
        { 2, 3.5, 2.72, -130.8, -129.4 },
        { 2, 4.0, 3.62, -132.2, -130.5 },
        { 2, 4.5, 4.77, -134.3, -130.1 },
        { 2, 5.0, 6.18, -133.0, -130.4 },
        { 2, 5.5, 7.76, -136.9, -131.2 },
        { 2, 6.0, 9.36, -135.4, -122.0 },
        { 2, 6.5, 10.92, -135.8, -102.3 },
        { 2, 7.0, 12.94, -121.4, -88.5 },
        { 2, 7.5, 16.06, -100.0, -73.8 },
        { 2, 8.0, 20.08, -82.3, -63.9 },
        { 2, 8.5, 24.24, -69.6, -57.5 },
        { 2, 9.0, 28.06, -61.2, -53.0 },
        { 2, 9.5, 31.43, -55.5, -49.9 },
        { 2, 10.0, 34.42, -51.7, -47.8 },
    };
    for (const auto& row : table)
        if (row.amp == model.amp && row.gainSetting == model.gainSetting)
            return row;
    throw std::out_of_range ("no previous figures for " + model.fileName());
}

// Parameterised over allFactoryModels, one instance per file.
class FactoryModelFile : public ::testing::TestWithParam<FactoryModel>
{
};

TEST_P (FactoryModelFile, hasTheFactoryLayoutAndConfiguration)
{
    const std::string text = readModelText (GetParam());
    ASSERT_FALSE (text.empty()) << GetParam().fileName();
    const auto file = nlohmann::ordered_json::parse (text);

    std::vector<std::string> keys;
    // ordered_json keeps file order, so the expected list checks the order of the keys as well as
    // the keys themselves.
    for (const auto& item : file.items())
        keys.push_back (item.key());
    EXPECT_EQ (keys, (std::vector<std::string> { "version", "metadata", "architecture", "config", "weights", "sample_rate" }));
    EXPECT_EQ (file["version"], "0.5.4");
    EXPECT_EQ (file["architecture"], "WaveNet");
    EXPECT_EQ (nlohmann::json (file["config"]), factoryConfig());
    EXPECT_EQ (file["sample_rate"], 48000);

    const auto& metadata = file["metadata"];
    ASSERT_TRUE (metadata.contains ("loudness") && metadata["loudness"].is_number());
    // Loudness must lie between -16.1 and -11.1.
    EXPECT_GE (metadata["loudness"].get<double>(), -16.1);
    EXPECT_LE (metadata["loudness"].get<double>(), -11.1);
    EXPECT_TRUE (metadata.contains ("date"));
    EXPECT_TRUE (metadata.contains ("training"));
    EXPECT_EQ (metadata["gain"], GetParam().gainSetting);

    const auto& weights = file["weights"];
    ASSERT_EQ (weights.size(), 13802u);
    for (const auto& weight : weights)
        ASSERT_TRUE (weight.is_number_float()) << "a weight without a decimal point: " << weight.dump();
    // The last weight must be 0.02f, the same value as the config's head_scale.
    EXPECT_EQ (weights.back().get<float>(), 0.02f);
}

TEST_P (FactoryModelFile, buildsThroughTheModelFactory)
{
    auto data = modelData (nlohmann::ordered_json::parse (readModelText (GetParam())));
    // All 13802 tokens are floats, so modelData keeps every one.
    EXPECT_EQ (data.weights.size(), 13802u);
    const auto model = neural::createModel (data);
    ASSERT_NE (model, nullptr);
    EXPECT_TRUE (model->getHasLoudness());
    EXPECT_EQ (model->getExpectedSampleRate(), 48000.0);
}

// The network runs at the host rate: high notes must not fold back into
// inharmonic fizz, at any gain and, on the high-gain settings, from a hot
// humbucker too.
TEST_P (FactoryModelFile, highNotesFoldLittleBack)
{
    // At -12 dBFS every setting is checked; at -6 dBFS only settings from 8.0. 659 Hz must stay at
    // or below -50 dB and 1318 Hz at or below -40 dB.
    const struct
    {
        double peakDb, fromGainSetting;
    } levels[] = { { -12.0, 1.0 }, { -6.0, 8.0 } };
    for (const auto& level : levels)
    {
        if (GetParam().gainSetting < level.fromGainSetting)
            continue;
        EXPECT_LE (aliasingDb (*factoryModel (GetParam()), 659.0, level.peakDb), -50.0) << GetParam().fileName() << " at " << level.peakDb << " dBFS";
        EXPECT_LE (aliasingDb (*factoryModel (GetParam()), 1318.0, level.peakDb), -40.0) << GetParam().fileName() << " at " << level.peakDb << " dBFS";
    }
}

// A player feels a late note; the amplifier's own filters add no bulk delay.
TEST_P (FactoryModelFile, aClickComesOutWithinTwelveSamples)
{
    // Both a small and a large click must peak within 12 samples, 0.25 ms at 48 kHz.
    for (double click : { 0.002, 0.5 })
        EXPECT_LE (clickPeakSample (GetParam(), click), 12) << GetParam().fileName() << ", click of " << click;
}

// An output transformer passes no DC: an impulse-response loader after the
// amp gets no offset, however hard the stages clip.
TEST_P (FactoryModelFile, aStrumLeavesNoOffset)
{
    auto signal = strum();
    auto model = factoryModel (GetParam());
    model->processSamples (signal.data(), signal.data(), static_cast<int32_t> (signal.size()));
    model->advance (static_cast<int32_t> (signal.size()));
    double mean = 0.0;
    for (double sample : signal)
        mean += sample / static_cast<double> (signal.size());
    // The mean of one second of output must be within 0.002 of zero.
    EXPECT_LE (std::abs (mean), 0.002) << GetParam().fileName();
}

// Redesigned for timing, the models keep their distortion within a quarter of
// the previous design's and fold back no more than it did.
TEST_P (FactoryModelFile, keepsThePreviousDesignsDistortionAndFoldsBackNoMore)
{
    const auto& previous = previousFigures (GetParam());
    const double thd = thdPercent (*factoryModel (GetParam()));
    // THD must stay within ±25% of the previous figure.
    EXPECT_GE (thd, 0.75 * previous.thdPercent) << GetParam().fileName();
    EXPECT_LE (thd, 1.25 * previous.thdPercent) << GetParam().fileName();
    // Below -100 dB the figure is this measure's rounding, not the model's;
    // the table's figures are rounded to 0.1 dB.
    auto bound = [] (double previousDb) { return std::max (previousDb, -100.0) + 0.1; };
    // Example: a previous -130.3 gives the bound -99.9, and -60.1 gives -60.0.
    EXPECT_LE (aliasingDb (*factoryModel (GetParam()), 659.0, -12.0), bound (previous.aliasing659Db)) << GetParam().fileName();
    EXPECT_LE (aliasingDb (*factoryModel (GetParam()), 1318.0, -12.0), bound (previous.aliasing1318Db)) << GetParam().fileName();
}

// The rational tanh and the instruction-set kernels against the layer
// equations in double precision with the exact tanh: a loud, partly clipping
// signal after the factory's warm-up.
TEST_P (FactoryModelFile, outputStaysWithinATenThousandthOfTheExactNetwork)
{
    auto data = modelData (nlohmann::ordered_json::parse (readModelText (GetParam())));
    const auto model = neural::createModel (data);

    const std::vector<int32_t> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    // The same two stacks as factoryConfig, built from the file's weights.
    vexmire_test::ReferenceWaveNet reference ({ { 1, 1, 8, 16, 3, dilations, "Tanh", false, false },
                                                { 16, 1, 1, 8, 3, dilations, "Tanh", false, true } },
                                              data.weights);
    // The reference gets as many silent samples as the model reports for its warm-up, so both
    // start from the same history.
    for (int32_t i = 0; i < model->getWarmUpSampleCount(); ++i)
        reference.process (0.0);

    // 3000 samples: a 110 Hz tone of peak 0.9 decaying over 2000 samples plus 0.05 at 3.1 kHz, run
    // in five 512-sample blocks and one of 440.
    std::vector<double> signal (3000);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = 0.9 * std::sin (2.0 * pi * 110.0 * n / 48000.0) * std::exp (-static_cast<double> (n) / 2000.0)
                    + 0.05 * std::sin (2.0 * pi * 3100.0 * n / 48000.0);
    std::vector<double> output = signal;
    for (size_t done = 0; done < output.size(); done += 512)
    {
        const auto frames = static_cast<int32_t> (std::min<size_t> (512, output.size() - done));
        model->processSamples (output.data() + done, output.data() + done, frames);
        model->advance (frames);
    }

    double largestError = 0.0, loudest = 0.0;
    for (size_t n = 0; n < signal.size(); ++n)
    {
        const double expected = reference.process (signal[n]);
        largestError = std::max (largestError, std::fabs (output[n] - expected));
        loudest = std::max (loudest, std::fabs (expected));
    }
    EXPECT_LE (largestError, 1e-4) << GetParam().fileName();
    // A loudest value above 0.05 ensures the comparison is not made on near-silence.
    EXPECT_GT (loudest, 0.05) << GetParam().fileName();
}

INSTANTIATE_TEST_SUITE_P (AllThirtyEight, FactoryModelFile, ::testing::ValuesIn (allFactoryModels()),
                          [] (const ::testing::TestParamInfo<FactoryModel>& info) {
                              // Test names must be alphanumeric, so gain x 10 is used: 7.5 becomes
                              // "Gain75" and 10.0 becomes "Gain100".
                              return "Amp" + std::to_string (info.param.amp) + "Gain" + std::to_string (static_cast<int> (info.param.gainSetting * 10));
                          });

// For each amp, THD must rise at every gain step, start below 2% and end above ten times its first
// value.
TEST (FactoryModels, distortionRisesWithTheGainSettingOfEitherAmp)
{
    for (int amp = 1; amp <= 2; ++amp)
    {
        std::vector<double> thd;
        for (int step = 0; step < 19; ++step)
        {
            auto data = modelData (nlohmann::ordered_json::parse (readModelText ({ amp, 1.0 + 0.5 * step })));
            thd.push_back (thdPercent (*neural::createModel (data)));
        }
        EXPECT_LT (thd.front(), 2.0) << "amp " << amp << " at gain 1.0 is not nearly clean";
        EXPECT_GT (thd.back(), 10.0 * thd.front()) << "amp " << amp;
        for (size_t i = 1; i < thd.size(); ++i)
            EXPECT_GT (thd[i], thd[i - 1]) << "amp " << amp << ", gain step " << i;
    }
}

TEST (FactoryModels, cleanSettingsAreNotThin)
{
    // The clean settings' response from 100 Hz to 2 kHz may vary by at most 8 dB for amp 1 and 12
    // dB for amp 2.
    EXPECT_LE (smallSignalSpreadDb ({ 1, 1.0 }), 8.0);
    EXPECT_LE (smallSignalSpreadDb ({ 2, 1.0 }), 12.0);
}

} // namespace
