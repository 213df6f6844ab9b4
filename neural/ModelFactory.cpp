/*
 * Turns parsed model data into a working network. createModel checks the version and reads the
 * metadata's loudness. It then dispatches on the architecture name to a builder that reads that
 * architecture's configuration keys through ConfigReader. Finally it applies the loudness and
 * warms the model up in blocks. WaveNet has its own builder, which counts weights against the
 * configuration before construction and bounds the warm-up cost after it. Every failure leaves by
 * exception, so no partly built model is returned.
 */
#include "neural/ModelFactory.h"

#include "neural/ConfigReader.h"
#include "neural/Linear.h"
#include "neural/ModelLimits.h"
#include "neural/ModelVersion.h"
#include "neural/WaveNetWeightCheck.h"
#include "neural/convnet/ConvNet.h"
#include "neural/lstm/LSTM.h"
#include "neural/wavenet/WaveNet.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace neural
{

namespace
{

// Reads one entry of "layers" into a stack configuration. Each key follows ConfigReader's rules
// for missing or mistyped values.
wavenet::LayerStackConfig readLayerStackConfig (nlohmann::json layer)
{
    ConfigReader reader (layer);
    wavenet::LayerStackConfig config;
    config.dilations = reader.readIntList ("dilations");
    config.headBias = reader.readBool ("head_bias");
    config.gated = reader.readBool ("gated");
    config.activation = reader.readString ("activation");
    config.kernelSize = reader.readInt ("kernel_size");
    config.channels = reader.readInt ("channels");
    config.headSize = reader.readInt ("head_size");
    config.conditionSize = reader.readInt ("condition_size");
    config.inputSize = reader.readInt ("input_size");
    return config;
}

// Model files write null for "no head"; false says the same. Any other value
// asks for a head, which the network refuses.
bool requestsHead (const nlohmann::json& head)
{
    if (head.is_null())
        return false;
    if (head.is_boolean())
        return head.get<bool>();
    return true;
}

std::unique_ptr<DSP> createWaveNet (ConfigReader& config, const std::vector<float>& weights, double sampleRate)
{
    std::vector<wavenet::LayerStackConfig> stacks;
    nlohmann::json& layers = config.at ("layers");
    // A missing "layers" reads as null and gives an empty stack list here rather than an error.
    for (size_t i = 0; ! layers.is_null() && i < layers.size(); ++i)
        stacks.push_back (readLayerStackConfig (layers[i]));
    const bool withHead = requestsHead (config.at ("head"));
    const float headScale = config.readFloat ("head_scale");

    // The network sizes its layers before it counts its weights; count first.
    // A requested head or no stack at all is refused before anything is sized.
    if (! withHead && ! stacks.empty())
        checkWaveNetWeightCount (stacks, weights.size());
    auto model = std::make_unique<wavenet::WaveNet> (stacks, headScale, withHead, weights, sampleRate);

    // Computed in double so that a large warm-up count times a large layer count cannot overflow.
    // For example, 4096 samples through 100 layers is 409600 steps, which is above the 262144
    // allowed, so it throws.
    const double warmUpLayerSteps =
        static_cast<double> (model->getWarmUpSampleCount()) * static_cast<double> (waveNetLayerCount (stacks));
    if (warmUpLayerSteps > static_cast<double> (maxWarmUpLayerSteps))
        throw std::invalid_argument ("WaveNet: a warm-up of " + std::to_string (model->getWarmUpSampleCount())
                                     + " samples through " + std::to_string (waveNetLayerCount (stacks))
                                     + " layers is too long");
    return model;
}

// Matches the architecture name exactly. Each branch reads only the keys its network takes and
// passes the weights and sample rate through unchanged.
std::unique_ptr<DSP> createNetwork (ModelData& data)
{
    ConfigReader config (data.config);
    const std::string& architecture = data.architecture;
    if (architecture == "Linear")
    {
        const int32_t receptiveField = config.readInt ("receptive_field");
        const bool hasBias = config.readBool ("bias");
        return std::make_unique<Linear> (receptiveField, hasBias, data.weights, data.expectedSampleRate);
    }
    if (architecture == "ConvNet")
    {
        const int32_t channels = config.readInt ("channels");
        const bool batchnorm = config.readBool ("batchnorm");
        const std::vector<int32_t> dilations = config.readIntList ("dilations");
        const std::string activation = config.readString ("activation");
        return std::make_unique<convnet::ConvNet> (channels, dilations, batchnorm, activation, data.weights,
                                                   data.expectedSampleRate);
    }
    if (architecture == "LSTM")
    {
        const int32_t numLayers = config.readInt ("num_layers");
        const int32_t inputSize = config.readInt ("input_size");
        const int32_t hiddenSize = config.readInt ("hidden_size");
        return std::make_unique<lstm::LSTM> (numLayers, inputSize, hiddenSize, data.weights,
                                             data.expectedSampleRate);
    }
    if (architecture == "WaveNet")
        return createWaveNet (config, data.weights, data.expectedSampleRate);
    throw std::runtime_error ("Unrecognized architecture");
}

// Frames per block when the warm-up silence is run.
constexpr int32_t warmUpBlockFrames = 4096;

} // namespace

std::unique_ptr<DSP> createModel (ModelData& data)
{
    // The version is checked first, so an unsupported file fails before any configuration is read
    // or any network is allocated.
    checkModelVersion (std::string (data.version));

    std::optional<double> loudness;
    // Metadata that is not an object, or that has no "loudness", leaves the loudness unset. A
    // present value that is not a number throws from get<double>.
    if (data.metadata.is_object())
    {
        const auto found = data.metadata.find ("loudness");
        if (found != data.metadata.end())
            loudness = found->get<double>();
    }

    std::unique_ptr<DSP> model = createNetwork (data);
    // Without a loudness entry, setLoudnessDb is never called and the model keeps its own default.
    if (loudness)
        model->setLoudnessDb (*loudness);
    // Every architecture's output is independent of how its input is cut into
    // blocks, so the warm-up's silence runs as blocks: the same history up to
    // float rounding, at a fraction of the cost of single frames.
    model->warmUpInBlocks (warmUpBlockFrames);
    return model;
}

} // namespace neural
