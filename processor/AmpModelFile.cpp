#include "processor/AmpModelFile.h"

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

bool readAmpModelText (const char* text, size_t sizeInBytes, neural::ModelData& data)
{
    juce::var parsed;
    if (juce::JSON::parse (juce::String::fromUTF8 (text, (int) sizeInBytes), parsed).failed())
        return false;

    auto* object = parsed.getDynamicObject();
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
        else if (key == "weights")
            appendWeights (value, data.weights);
        else if (key == "sample_rate")
            data.expectedSampleRate = (double) value;
    }

    return true;
}
