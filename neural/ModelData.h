#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace neural
{

// The parsed top level of one amp model file, as handed to createModel().
// It checks nothing; createModel() judges the content.
struct ModelData
{
    ModelData();
    ~ModelData();

    std::string version; // "version"
    std::string architecture; // "architecture"
    nlohmann::json config; // "config"
    nlohmann::json metadata; // "metadata"
    std::vector<float> weights; // "weights", in file order
    double expectedSampleRate = 0.0; // "sample_rate", Hz; 0 when the file has none
};

} // namespace neural
