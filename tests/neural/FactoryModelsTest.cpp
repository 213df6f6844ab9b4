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
#include <string>
#include <vector>

namespace
{

constexpr double pi = 3.14159265358979323846;

struct FactoryModel
{
    int amp;
    double gainSetting;
    std::string fileName() const
    {
        char name[32];
        std::snprintf (name, sizeof name, "AMP%d-GAIN%.1f.json", amp, gainSetting);
        return name;
    }
};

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
    for (const auto& weight : file.at ("weights"))
        if (weight.is_number_float())
            data.weights.push_back (weight.get<float>());
    data.expectedSampleRate = file.at ("sample_rate").get<double>();
    return data;
}

const nlohmann::json& factoryConfig()
{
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
    constexpr int period = 240, settle = 4096, periods = 8;
    std::vector<double> signal (settle + periods * period);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = std::pow (10.0, -18.0 / 20.0) * std::sin (2.0 * pi * static_cast<double> (n % period) / period);
    model.processSamples (signal.data(), signal.data(), static_cast<int32_t> (signal.size()));
    model.advance (static_cast<int32_t> (signal.size()));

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
    return 100.0 * std::sqrt (harmonics / power (1));
}

std::unique_ptr<neural::DSP> factoryModel (const FactoryModel& model)
{
    auto data = modelData (nlohmann::ordered_json::parse (readModelText (model)));
    return neural::createModel (data);
}

// Energy off the harmonic series against the harmonic energy, in dB, for a
// -12 dBFS sine. One second holds a whole number of periods of 659 Hz and
// 1318 Hz, so every harmonic falls on a DFT bin and a fold-back (a harmonic
// above 24 kHz mirrored into the band) falls between them.
double aliasingDb (neural::DSP& model, double frequencyHz)
{
    constexpr int settle = 8192, length = 48000;
    std::vector<double> signal (settle + length);
    for (size_t n = 0; n < signal.size(); ++n)
        signal[n] = std::pow (10.0, -12.0 / 20.0) * std::sin (2.0 * pi * frequencyHz * static_cast<double> (n) / 48000.0);
    model.processSamples (signal.data(), signal.data(), static_cast<int32_t> (signal.size()));
    model.advance (static_cast<int32_t> (signal.size()));

    double mean = 0.0;
    for (int n = 0; n < length; ++n)
        mean += signal[settle + n] / length;
    double total = 0.0;
    for (int n = 0; n < length; ++n)
        total += (signal[settle + n] - mean) * (signal[settle + n] - mean);
    double harmonic = 0.0;
    for (int h = 1; h * frequencyHz < 24000.0; ++h)
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < length; ++n)
        {
            const double phase = 2.0 * pi * h * frequencyHz * n / 48000.0;
            re += signal[settle + n] * std::cos (phase);
            im += signal[settle + n] * std::sin (phase);
        }
        harmonic += 2.0 * (re * re + im * im) / length;
    }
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
        responses[sign][settle] = sign == 0 ? 2e-3 : -2e-3;
        model->processSamples (responses[sign].data(), responses[sign].data(), settle + length);
        model->advance (settle + length);
    }
    double highest = -1e9, lowest = 1e9;
    for (double f = 100.0; f <= 2000.0; f *= std::pow (2.0, 1.0 / 12.0))
    {
        double re = 0.0, im = 0.0;
        for (int n = 0; n < length; ++n)
        {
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

class FactoryModelFile : public ::testing::TestWithParam<FactoryModel>
{
};

TEST_P (FactoryModelFile, hasTheFactoryLayoutAndConfiguration)
{
    const std::string text = readModelText (GetParam());
    ASSERT_FALSE (text.empty()) << GetParam().fileName();
    const auto file = nlohmann::ordered_json::parse (text);

    std::vector<std::string> keys;
    for (const auto& item : file.items())
        keys.push_back (item.key());
    EXPECT_EQ (keys, (std::vector<std::string> { "version", "metadata", "architecture", "config", "weights", "sample_rate" }));
    EXPECT_EQ (file["version"], "0.5.4");
    EXPECT_EQ (file["architecture"], "WaveNet");
    EXPECT_EQ (nlohmann::json (file["config"]), factoryConfig());
    EXPECT_EQ (file["sample_rate"], 48000);

    const auto& metadata = file["metadata"];
    ASSERT_TRUE (metadata.contains ("loudness") && metadata["loudness"].is_number());
    EXPECT_GE (metadata["loudness"].get<double>(), -16.1);
    EXPECT_LE (metadata["loudness"].get<double>(), -11.1);
    EXPECT_TRUE (metadata.contains ("date"));
    EXPECT_TRUE (metadata.contains ("training"));
    EXPECT_EQ (metadata["gain"], GetParam().gainSetting);

    const auto& weights = file["weights"];
    ASSERT_EQ (weights.size(), 13802u);
    for (const auto& weight : weights)
        ASSERT_TRUE (weight.is_number_float()) << "a weight without a decimal point: " << weight.dump();
    EXPECT_EQ (weights.back().get<float>(), 0.02f);
}

TEST_P (FactoryModelFile, buildsThroughTheModelFactory)
{
    auto data = modelData (nlohmann::ordered_json::parse (readModelText (GetParam())));
    EXPECT_EQ (data.weights.size(), 13802u);
    const auto model = neural::createModel (data);
    ASSERT_NE (model, nullptr);
    EXPECT_TRUE (model->getHasLoudness());
    EXPECT_EQ (model->getExpectedSampleRate(), 48000.0);
}

// The network runs at the host rate: high notes must not fold back into
// inharmonic fizz at any gain.
TEST_P (FactoryModelFile, highNotesFoldLittleBack)
{
    EXPECT_LE (aliasingDb (*factoryModel (GetParam()), 659.0), -50.0) << GetParam().fileName();
    EXPECT_LE (aliasingDb (*factoryModel (GetParam()), 1318.0), -40.0) << GetParam().fileName();
}

// The rational tanh and the instruction-set kernels against the layer
// equations in double precision with the exact tanh: a loud, partly clipping
// signal after the factory's warm-up.
TEST_P (FactoryModelFile, outputStaysWithinATenThousandthOfTheExactNetwork)
{
    auto data = modelData (nlohmann::ordered_json::parse (readModelText (GetParam())));
    const auto model = neural::createModel (data);

    const std::vector<int32_t> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    vexmire_test::ReferenceWaveNet reference ({ { 1, 1, 8, 16, 3, dilations, "Tanh", false, false },
                                                { 16, 1, 1, 8, 3, dilations, "Tanh", false, true } },
                                              data.weights);
    for (int32_t i = 0; i < model->getWarmUpSampleCount(); ++i)
        reference.process (0.0);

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
    EXPECT_GT (loudest, 0.05) << GetParam().fileName();
}

INSTANTIATE_TEST_SUITE_P (AllThirtyEight, FactoryModelFile, ::testing::ValuesIn (allFactoryModels()),
                          [] (const ::testing::TestParamInfo<FactoryModel>& info) {
                              return "Amp" + std::to_string (info.param.amp) + "Gain" + std::to_string (static_cast<int> (info.param.gainSetting * 10));
                          });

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
    EXPECT_LE (smallSignalSpreadDb ({ 1, 1.0 }), 8.0);
    EXPECT_LE (smallSignalSpreadDb ({ 2, 1.0 }), 12.0);
}

} // namespace
