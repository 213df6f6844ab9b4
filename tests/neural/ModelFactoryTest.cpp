/*
 * Builds model files as JSON in memory and runs them through createModel, checking which of them
 * build and the exact errors the rest raise. modelFile and waveNetStack assemble a file, modelData
 * extracts its top level the way the processor does, and failureOf returns the exception text or
 * "accepted". The checks cover architecture and version matching, JSON type errors, 32-bit range
 * limits, loudness metadata, head handling, size limits applied before allocation, and whether the
 * embedded amp configuration matches a directly built WaveNet.
 */
#include "neural/ModelFactory.h"
#include "neural/wavenet/WaveNet.h"

#include "ModelTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using nlohmann::json;

// The top level of a model file as the processor reads it.
neural::ModelData modelData (const json& file)
{
    // A missing key leaves its default in place: an empty version or architecture, a sample rate
    // of 0, and default config, metadata and weights.
    neural::ModelData data;
    data.version = file.value ("version", "");
    data.architecture = file.value ("architecture", "");
    if (file.contains ("config"))
        data.config = file["config"];
    if (file.contains ("metadata"))
        data.metadata = file["metadata"];
    if (file.contains ("weights"))
        data.weights = file["weights"].get<std::vector<float>>();
    data.expectedSampleRate = file.value ("sample_rate", 0.0);
    return data;
}

// The loudness of -14.5 and the rate of 48000 are what several tests read back from the built
// model.
json modelFile (const std::string& architecture, json config, size_t weightCount)
{
    return { { "version", "0.5.4" },
             { "metadata", { { "loudness", -14.5 } } },
             { "architecture", architecture },
             { "config", std::move (config) },
             { "weights", vexmire_test::randomWeights (weightCount, 7, 0.1f) },
             { "sample_rate", 48000 } };
}

// Every stack built here has condition size 1, kernel size 3, Tanh activation and no gating.
json waveNetStack (int inputSize, int headSize, int channels, bool headBias, json dilations)
{
    return { { "input_size", inputSize }, { "condition_size", 1 }, { "head_size", headSize }, { "channels", channels }, { "kernel_size", 3 }, { "dilations", std::move (dilations) }, { "activation", "Tanh" }, { "gated", false }, { "head_bias", headBias } };
}

// The configuration of every embedded amp model.
json embeddedWaveNetConfig()
{
    const json dilations = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    return { { "layers", { waveNetStack (1, 8, 16, false, dilations), waveNetStack (16, 1, 8, true, dilations) } },
             { "head", nullptr },
             { "head_scale", 0.02 } };
}

// A small two-stack WaveNet: 1 -> 2 channels (head 2), 2 -> 2 channels (head 1).
json smallWaveNetConfig()
{
    return { { "layers", { waveNetStack (1, 2, 2, false, { 1, 2 }), waveNetStack (2, 1, 2, true, { 1 }) } },
             { "head", nullptr },
             { "head_scale", 0.02 } };
}
// The first stack needs 2 + 2 × 22 + 4 = 50 weights and the second 4 + 22 + 3 = 29, plus one more,
// for 80 in all.
constexpr size_t smallWaveNetWeights = (2 + 2 * (12 + 2 + 2 + 6) + 4) + (4 + 22 + 3) + 1;

json linearFile()
{
    // Four taps plus the bias.
    return modelFile ("Linear", { { "receptive_field", 4 }, { "bias", true } }, 5);
}
json convNetFile()
{
    // The weight count sums to 19.
    return modelFile ("ConvNet", { { "channels", 2 }, { "batchnorm", false }, { "dilations", { 1, 2 } }, { "activation", "ReLU" } },
                      (4 + 2) + (8 + 2) + 3);
}
json lstmFile()
{
    // 39 weights, which is weightCount (1, 2) in the LSTM tests: 24 gate weights, 8 bias, 4
    // initial state and 3 head.
    return modelFile ("LSTM", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2 } }, 24 + 8 + 4 + 3);
}
json waveNetFile()
{
    return modelFile ("WaveNet", smallWaveNetConfig(), smallWaveNetWeights);
}

// Any std::exception is caught, so invalid_argument, runtime_error and JSON library errors all
// come back as their message. A model that builds is discarded.
std::string failureOf (json file)
{
    neural::ModelData data = modelData (file);
    try
    {
        neural::createModel (data);
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "accepted";
}

bool contains (const std::string& text, const std::string& part)
{
    return text.find (part) != std::string::npos;
}

TEST (ModelFactory, everyArchitectureBuildsWithLoudnessAndRate)
{
    // Each architecture must build, carry the loudness and rate from the file, and give a finite
    // value for one sample.
    for (const json& file : { linearFile(), convNetFile(), lstmFile(), waveNetFile() })
    {
        SCOPED_TRACE (file["architecture"].get<std::string>());
        neural::ModelData data = modelData (file);
        const auto model = neural::createModel (data);
        ASSERT_NE (model, nullptr);
        EXPECT_TRUE (model->getHasLoudness());
        EXPECT_EQ (model->getLoudnessDb(), -14.5);
        EXPECT_EQ (model->getExpectedSampleRate(), 48000.0);
        double sample = 0.25;
        model->processSamples (&sample, &sample, 1);
        EXPECT_TRUE (std::isfinite (sample));
    }
}

TEST (ModelFactory, architectureNamesMatchExactly)
{
    // Variants in case, spacing or a trailing newline must all be refused, because only exact
    // names match.
    for (const std::string name : { "wavenet", "WaveNet ", "linear", "LSTM\n", "", "Conv Net" })
    {
        SCOPED_TRACE (name);
        json file = waveNetFile();
        file["architecture"] = name;
        neural::ModelData data = modelData (file);
        const json configBefore = data.config;
        EXPECT_THROW (
            {
                try
                {
                    neural::createModel (data);
                }
                catch (const std::runtime_error& error)
                {
                    EXPECT_STREQ (error.what(), "Unrecognized architecture");
                    // The rethrow lets EXPECT_THROW see the exception after its message has been
                    // checked.
                    throw;
                }
            },
            std::runtime_error);
        // A non-const lookup of a missing key would insert a null entry, so an unchanged config
        // shows the factory did no such lookup before refusing.
        EXPECT_EQ (data.config, configBefore); // no key was read
    }
}

TEST (ModelFactory, versionIsCheckedFirst)
{
    json file = waveNetFile();
    // The lower-case architecture would also fail, so getting the version error shows the version
    // is checked first. "0.5" has only two parts and fails as malformed.
    file["version"] = "0.6.0";
    file["architecture"] = "wavenet";
    EXPECT_TRUE (contains (failureOf (file), "Model config is an unsupported version 0.6.0. Try either"));
    file["version"] = "0.5";
    EXPECT_EQ (failureOf (file), "Invalid version string: 0.5");
}

TEST (ModelFactory, wrongOrMissingKeysFailWithTheLibraryTypeError)
{
    struct Case
    {
        const char* fault;
        json file;
        std::string messagePart;
    };
    // Both helpers take the file by value and return an edited copy. The path is a JSON pointer.
    auto edited = [] (json file, const json::json_pointer& path, const json& value) {
        file[path] = value;
        return file;
    };
    auto without = [] (json file, const json::json_pointer& parent, const std::string& key) {
        file[parent].erase (key);
        return file;
    };
    // Each edit breaks one key's type or presence, and the JSON library's own error text must come
    // through in the message. A missing key reads as null.
    const Case cases[] = {
        { "gated 0", edited (waveNetFile(), "/config/layers/0/gated"_json_pointer, 0),
          "type must be boolean, but is number" },
        { "no channels", without (waveNetFile(), "/config/layers/1"_json_pointer, "channels"),
          "type must be number, but is null" },
        { "activation number", edited (waveNetFile(), "/config/layers/0/activation"_json_pointer, 3),
          "type must be string, but is number" },
        { "head_scale string", edited (waveNetFile(), "/config/head_scale"_json_pointer, "0.02"),
          "type must be number, but is string" },
        { "layers object", edited (waveNetFile(), "/config/layers"_json_pointer, json { { "a", 1 } }),
          "cannot use operator[] with a numeric argument with object" },
        { "receptive_field string", edited (linearFile(), "/config/receptive_field"_json_pointer, "4"),
          "type must be number, but is string" },
        { "bias missing", without (linearFile(), "/config"_json_pointer, "bias"), "type must be boolean, but is null" },
        { "dilations number", edited (convNetFile(), "/config/dilations"_json_pointer, 2),
          "cannot use operator[] with a numeric argument with number" },
        { "dilation string", edited (convNetFile(), "/config/dilations/1"_json_pointer, "2"),
          "type must be number, but is string" },
        { "hidden_size missing", without (lstmFile(), "/config"_json_pointer, "hidden_size"),
          "type must be number, but is null" },
        { "loudness null", edited (linearFile(), "/metadata/loudness"_json_pointer, nullptr),
          "type must be number, but is null" },
        { "loudness boolean", edited (linearFile(), "/metadata/loudness"_json_pointer, true),
          "type must be number, but is boolean" },
        { "config array", edited (linearFile(), "/config"_json_pointer, json::array ({ 1 })),
          "cannot use operator[] with a string argument with array" },
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.fault);
        const std::string failure = failureOf (entry.file);
        EXPECT_TRUE (contains (failure, entry.messagePart)) << failure;
    }
}

TEST (ModelFactory, integersOutside32BitsAreRefusedNotWrapped)
{
    // Each value lies outside int32: 4294967300 as a double and as an integer, 1e300, and
    // -2147483649, one below INT32_MIN. Each must be refused with a message naming the key instead
    // of wrapping into range.
    for (const json& value : { json (4294967300.0), json (4294967300LL), json (1e300), json (-2147483649.0) })
    {
        SCOPED_TRACE (value.dump());
        json file = waveNetFile();
        file["config"]["layers"][0]["kernel_size"] = value;
        EXPECT_TRUE (contains (failureOf (file), "\"kernel_size\" is out of range")) << failureOf (file);
    }
}

TEST (ModelFactory, numbersConvertAsTheLibraryDoes)
{
    // kernel_size 3.9 is read as 3 and true as 1; the result is the same network.
    json reference = waveNetFile();
    neural::ModelData referenceData = modelData (reference);
    const auto expected = neural::createModel (referenceData);
    const auto signal = vexmire_test::randomSignal (256, 3);
    const auto expectedOutput = vexmire_test::runInOneBlock (*expected, signal);

    // In addition, channels 2.99 truncates to 2 and an unsigned 2 equals the original input size,
    // so each edit must give the same warm-up and bit-identical output.
    for (const json& edit : { json { { "kernel_size", 3.9 } }, json { { "condition_size", true } },
                              json { { "channels", 2.99 }, { "input_size", 2u } } })
    {
        SCOPED_TRACE (edit.dump());
        json file = reference;
        // update replaces only the listed keys of the second stack.
        file["config"]["layers"][1].update (edit);
        neural::ModelData data = modelData (file);
        const auto model = neural::createModel (data);
        EXPECT_EQ (model->getWarmUpSampleCount(), expected->getWarmUpSampleCount());
        EXPECT_EQ (vexmire_test::runInOneBlock (*model, signal), expectedOutput);
    }
}

TEST (ModelFactory, loudnessIsOptional)
{
    struct Case
    {
        const char* name;
        json metadata;
        bool hasLoudness;
        double loudness;
    };
    // Extra metadata keys are ignored and an integer loudness is converted. When the key is
    // missing, or the metadata is null or an array, there is no loudness and the level reads 0.
    const Case cases[] = {
        { "present", { { "loudness", -14.5 }, { "gain", 5 } }, true, -14.5 },
        { "integer", { { "loudness", -12 } }, true, -12.0 },
        { "absent", { { "date", "2024" } }, false, 0.0 },
        { "metadata null", nullptr, false, 0.0 },
        { "metadata array", json::array ({ -14.5 }), false, 0.0 },
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        json file = linearFile();
        file["metadata"] = entry.metadata;
        neural::ModelData data = modelData (file);
        const auto model = neural::createModel (data);
        EXPECT_EQ (model->getHasLoudness(), entry.hasLoudness);
        EXPECT_EQ (model->getLoudnessDb(), entry.loudness);
        // The metadata must come out unchanged, so the factory inserted nothing while looking for
        // loudness.
        EXPECT_EQ (data.metadata, entry.metadata);
    }
}

TEST (ModelFactory, onlyNullMissingOrFalseHeadMeansNoHead)
{
    struct Case
    {
        const char* name;
        std::optional<json> head;
        bool builds;
    };
    const Case cases[] = {
        { "missing", std::nullopt, true },
        { "null", json (nullptr), true },
        { "false", json (false), true },
        { "true", json (true), false },
        { "object", json::object(), false },
        { "number", json (0), false },
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        json file = waveNetFile();
        // For the missing case the key is erased entirely, not set to null.
        if (entry.head)
            file["config"]["head"] = *entry.head;
        else
            file["config"].erase ("head");
        EXPECT_EQ (failureOf (file), entry.builds ? "accepted" : "Head not implemented!");
    }
}

TEST (ModelFactory, linearWeightCountIsChecked)
{
    EXPECT_EQ (failureOf (linearFile()), "accepted");
    json file = linearFile();
    // Dropping the last weight leaves 4 for the 5 needed. With the field then set to -1 the count
    // is still wrong, so getting the negative-field message shows the sign is checked first.
    file["weights"].erase (file["weights"].size() - 1);
    EXPECT_EQ (failureOf (file), "Params vector does not match expected size based on architecture parameters");
    file["config"]["receptive_field"] = -1;
    EXPECT_TRUE (contains (failureOf (file), "Negative receptive field"));
}

TEST (ModelFactory, unregisteredActivationIsRefusedByName)
{
    json waveNet = waveNetFile();
    waveNet["config"]["layers"][1]["activation"] = "Swish";
    EXPECT_TRUE (contains (failureOf (waveNet), "\"Swish\"")) << failureOf (waveNet);
    json convNet = convNetFile();
    // Activation names are case-sensitive: the ConvNet file uses "ReLU", so "relu" is refused, and
    // the message quotes the name given.
    convNet["config"]["activation"] = "relu";
    EXPECT_TRUE (contains (failureOf (convNet), "\"relu\"")) << failureOf (convNet);
}

TEST (ModelFactory, sizesTheWeightsCannotCoverAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* fault;
        json file;
        std::string messagePart;
    };
    // With these three edits the failure reached is the weight mismatch, which reports the 80
    // weights the file provides.
    json hugeChannels = waveNetFile();
    hugeChannels["config"]["layers"][0]["channels"] = 1 << 30;
    hugeChannels["config"]["layers"][1]["head_size"] = 1 << 30;
    hugeChannels["config"]["layers"][1]["input_size"] = 1 << 30;
    json manyLayers = waveNetFile();
    // 65536 dilations of 1.
    manyLayers["config"]["layers"][0]["dilations"] = std::vector<int> (1 << 16, 1);
    json hugeDilation = waveNetFile();
    hugeDilation["config"]["layers"][0]["dilations"] = { 1, 1 << 30 };
    json convNetDilation = convNetFile();
    convNetDilation["config"]["dilations"] = { 1, 1 << 30 };
    json lstmHidden = lstmFile();
    lstmHidden["config"]["hidden_size"] = 1 << 30;
    json linearField = linearFile();
    linearField["config"]["receptive_field"] = 1 << 30;

    // Forty one-channel stacks, each with a receptive field of 60001: cheap to
    // hold, far too long to warm up.
    json longWarmUp = modelFile ("WaveNet", { { "head", nullptr }, { "head_scale", 1.0 } }, 40 * 8 + 1);
    for (int i = 0; i < 40; ++i)
    {
        json stack = waveNetStack (1, 1, 1, false, { 60000 });
        stack["kernel_size"] = 2;
        longWarmUp["config"]["layers"].push_back (stack);
    }

    // Each message part comes from a different size check. Every case must be refused, none may
    // fail allocating.
    const Case cases[] = {
        { "huge channels", hugeChannels, "Weight mismatch: provided " + std::to_string (smallWaveNetWeights) },
        { "many layers", manyLayers, "Weight mismatch: provided" },
        { "huge WaveNet dilation", hugeDilation, "receptive field" },
        { "huge ConvNet dilation", convNetDilation, "too large" },
        { "huge LSTM hidden size", lstmHidden, "LSTM" },
        { "huge Linear field", linearField, "Params vector does not match" },
        { "long warm-up", longWarmUp, "too long" },
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.fault);
        const std::string failure = failureOf (entry.file);
        EXPECT_TRUE (contains (failure, entry.messagePart)) << failure;
    }
}

TEST (ModelFactory, stackChannelMismatchIsReportedBeforeWeightCount)
{
    json file = waveNetFile();
    file["config"]["layers"][0]["head_size"] = 4;
    file["config"]["layers"][1]["channels"] = 8;
    file["config"]["layers"][1]["input_size"] = 2;
    // The message is compared exactly. The weight count is also wrong here, so getting this
    // message shows the channel check comes first.
    EXPECT_EQ (failureOf (file), "channels of layer 1 (8) doesn't match head_size of preceding layer (4!\n");
}

TEST (ModelFactory, embeddedConfigurationBuildsAndWarmsUp)
{
    // 13802 = (16 + 10 × 1072 + 128) + (128 + 10 × 280 + 9) + 1.
    json file = modelFile ("WaveNet", embeddedWaveNetConfig(), 13802);
    file["metadata"] = { { "date", { { "year", 2024 } } }, { "loudness", -13.25 }, { "gain", 1.0 }, { "training", nullptr } };
    neural::ModelData data = modelData (file);
    const auto model = neural::createModel (data);
    // 4093 equals 2 × (3 − 1) × 1023 + 1, from two stacks of kernel 3 whose dilations sum to 1023.
    EXPECT_EQ (model->getWarmUpSampleCount(), 4093);
    EXPECT_TRUE (model->getHasLoudness());
    EXPECT_EQ (model->getLoudnessDb(), -13.25);
    EXPECT_EQ (model->getExpectedSampleRate(), 48000.0);

    // The factory's network is the one the constructor builds from the same
    // stacks, warmed up.
    std::vector<neural::wavenet::LayerStackConfig> stacks (2);
    for (int s = 0; s < 2; ++s)
    {
        // These stacks mirror embeddedWaveNetConfig field by field.
        stacks[s].inputSize = s == 0 ? 1 : 16;
        stacks[s].conditionSize = 1;
        stacks[s].headSize = s == 0 ? 8 : 1;
        stacks[s].channels = s == 0 ? 16 : 8;
        stacks[s].kernelSize = 3;
        stacks[s].dilations = { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
        stacks[s].activation = "Tanh";
        stacks[s].headBias = s == 1;
    }
    // The factory warms up in blocks; the history it leaves is that of the
    // single-frame warm-up up to float rounding.
    neural::wavenet::WaveNet direct (stacks, 0.02f, false, data.weights, 48000.0);
    direct.warmUp();
    const auto signal = vexmire_test::randomSignal (512, 5);
    const auto factoryOutput = vexmire_test::runInOneBlock (*model, signal);
    const auto directOutput = vexmire_test::runInOneBlock (direct, signal);
    double largest = 0.0;
    for (double sample : directOutput)
        largest = std::max (largest, std::abs (sample));
    // The direct output must not be near silent, so that the relative tolerance below means
    // something.
    ASSERT_GT (largest, 1e-3);
    for (size_t frame = 0; frame < signal.size(); ++frame)
        EXPECT_NEAR (factoryOutput[frame], directOutput[frame], 1e-5 * largest) << frame;
}

} // namespace
