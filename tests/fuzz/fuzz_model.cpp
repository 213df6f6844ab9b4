// Turns JSON model text into a neural::ModelData, as the amp model bank reads
// the top level of a model file, and builds it with neural::createModel. Every
// input must end in a model or an exception: no crash, no hang, no allocation
// beyond what the weight list covers.

#include "neural/ModelData.h"
#include "neural/ModelFactory.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace
{

std::string asText (const nlohmann::json& value)
{
    return value.is_string() ? value.get<std::string>() : value.dump();
}

neural::ModelData readModelData (const nlohmann::json& file)
{
    neural::ModelData data;
    for (const auto& [key, value] : file.items())
    {
        if (key == "version")
            data.version = asText (value);
        else if (key == "architecture")
            data.architecture = asText (value);
        else if (key == "config")
            data.config = value.is_object() ? value : nlohmann::json();
        else if (key == "metadata")
            data.metadata = value;
        else if (key == "weights" && value.is_array())
        {
            for (const auto& weight : value)
                if (weight.is_number_float())
                    data.weights.push_back (weight.get<float>());
        }
        else if (key == "sample_rate" && value.is_number())
            data.expectedSampleRate = value.get<double>();
    }
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* bytes, size_t size)
{
    const auto file = nlohmann::json::parse (bytes, bytes + size, nullptr, false);
    if (file.is_discarded() || ! file.is_object())
        return 0;

    neural::ModelData data = readModelData (file);
    try
    {
        const auto model = neural::createModel (data);
        std::array<double, 64> block {};
        block[0] = 1.0;
        model->processSamples (block.data(), block.data(), static_cast<int32_t> (block.size()));
        model->advance (static_cast<int32_t> (block.size()));
    }
    catch (const std::exception&)
    {
        // Refusing a file is the expected outcome for most inputs.
    }
    return 0;
}
