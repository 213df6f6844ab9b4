#include "processor/AmpModelFile.h"

#include "processor/AmpModelWeightsText.h"

#include <optional>
#include <string>
#include <vector>

namespace
{

// The object written back as text and parsed again, so the model engine gets
// nlohmann json's types; anything but an object becomes null.
nlohmann::json toEngineJson (const juce::var& value)
{
    // JUCE counts arrays as objects too.
    if (! value.isObject() || value.isArray())
        return nullptr;

    return nlohmann::json::parse (juce::JSON::toString (value).toStdString());
}

void appendWeights (const juce::var& value, std::vector<float>& weights)
{
    const auto* elements = value.getArray();
    if (elements == nullptr)
        return;

    weights.reserve (weights.size() + (size_t) elements->size());

    // An integer token such as 0 is as much a weight as 0.0: dropping it would
    // shift every later weight to the wrong place in the network.
    for (const auto& element : *elements)
        if (element.isDouble() || element.isInt() || element.isInt64())
            weights.push_back ((float) (double) element);
}

} // namespace

juce::String ampModelFileName (int ampNumber, double gain)
{
    return "AMP" + juce::String (ampNumber) + "-GAIN" + juce::String (gain, 1) + ".json";
}

namespace
{

// The weights read straight from the text, and the rest parsed by JUCE with
// an empty array in their place. Empty when the text is not plain enough for
// that; JUCE then parses it whole.
std::optional<juce::var> parseWithPlainWeights (const char* text, size_t sizeInBytes, std::vector<float>& weights)
{
    const auto span = findTopLevelWeights (text, sizeInBytes);
    if (! span || ! readPlainWeights (text, *span, weights))
        return std::nullopt;

    std::string rest;
    rest.reserve (sizeInBytes - (span->end - span->begin) + 2);
    rest.append (text, span->begin).append ("[]").append (text + span->end, sizeInBytes - span->end);

    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (rest.data(), (int) rest.size()), parsed).failed())
        return std::nullopt;

    // The array left in place must be the one JUCE finds under "weights".
    auto* object = parsed.getDynamicObject();
    const auto* left = object != nullptr ? object->getProperty ("weights").getArray() : nullptr;
    if (left == nullptr || ! left->isEmpty())
        return std::nullopt;

    return parsed;
}

} // namespace

bool readAmpModelText (const char* text, size_t sizeInBytes, neural::ModelData& data)
{
    std::vector<float> plainWeights;
    auto parsed = parseWithPlainWeights (text, sizeInBytes, plainWeights);
    const bool weightsRead = parsed.has_value();
    if (! weightsRead)
    {
        parsed.emplace();
        if (juce::JSON::parse (juce::String::fromUTF8 (text, (int) sizeInBytes), *parsed).failed())
            return false;
    }

    auto* object = parsed->getDynamicObject();
    if (object == nullptr)
        return false;

    for (const auto& property : object->getProperties())
    {
        const auto& key = property.name.toString();
        const auto& value = property.value;

        if (key == "version")
            data.version = value.toString().toStdString();
        else if (key == "architecture")
            data.architecture = value.toString().toStdString();
        else if (key == "config")
            data.config = toEngineJson (value);
        else if (key == "metadata")
            data.metadata = toEngineJson (value);
        else if (key == "weights" && weightsRead)
            data.weights.insert (data.weights.end(), plainWeights.begin(), plainWeights.end());
        else if (key == "weights")
            appendWeights (value, data.weights);
        else if (key == "sample_rate")
            data.expectedSampleRate = (double) value;
    }

    return true;
}
