/*
 * Parses with nlohmann::json, copies the top-level keys into a neural::ModelData and builds the
 * model with neural::createModel. at() throws on a missing key.
 */
#include "ModelLoader.h"

#include "neural/ModelData.h"
#include "neural/ModelFactory.h"

#include <nlohmann/json.hpp>

namespace ampdesign
{

std::unique_ptr<neural::DSP> loadModel (const std::string& text)
{
    const auto file = nlohmann::json::parse (text);
    neural::ModelData data;
    data.version = file.at ("version").get<std::string>();
    data.architecture = file.at ("architecture").get<std::string>();
    data.config = file.at ("config");
    data.metadata = file.at ("metadata");
    for (const auto& weight : file.at ("weights"))
        if (weight.is_number_float())
            data.weights.push_back (weight.get<float>());
    data.expectedSampleRate = file.at ("sample_rate").get<double>();
    return neural::createModel (data);
}

} // namespace ampdesign
