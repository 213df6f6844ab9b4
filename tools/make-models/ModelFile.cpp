/*
 * Writes a model file's text by string concatenation: the metadata from ModelFileContent, the
 * fixed WaveNet configuration pasted in verbatim, then the weights through formatWeight. Numbers
 * go through std::to_chars and are checked with std::from_chars, neither of which depends on the
 * locale, so the same content always gives the same bytes.
 */
#include "ModelFile.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ampdesign
{

namespace
{

// The date of the design, fixed so that regenerating changes nothing.
constexpr const char* designDate = "2026-12-16";

// This is spliced in after two spaces of indentation, so its own lines carry the indentation of
// the enclosing object.
constexpr const char* configText = R"("config": {
    "layers": [
      {
        "input_size": 1,
        "condition_size": 1,
        "head_size": 8,
        "channels": 16,
        "kernel_size": 3,
        "dilations": [1, 2, 4, 8, 16, 32, 64, 128, 256, 512],
        "activation": "Tanh",
        "gated": false,
        "head_bias": false
      },
      {
        "input_size": 16,
        "condition_size": 1,
        "head_size": 1,
        "channels": 8,
        "kernel_size": 3,
        "dilations": [1, 2, 4, 8, 16, 32, 64, 128, 256, 512],
        "activation": "Tanh",
        "gated": false,
        "head_bias": true
      }
    ],
    "head": null,
    "head_scale": 0.02
  })";

// Reads text back the way a model loader does: as a double, then to float.
bool readsBackAs (const std::string& text, float value)
{
    double parsed = 0.0;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), parsed);
    // True only when the text starts with a number that, narrowed to float, equals value exactly.
    return result.ec == std::errc() && static_cast<float> (parsed) == value;
}

std::string fixedDecimals (double value, int decimals)
{
    char buffer[128];
    const auto result = std::to_chars (buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return std::string (buffer, result.ptr);
}

} // namespace

std::string formatWeight (float value)
{
    if (value == 0.0f)
        return "0.0"; // also for -0.0
    // Tries one, two, three … decimals and keeps the first that round-trips. 1.5f gives "1.5" at
    // once, while 0.000123f fails as "0.0", "0.00" … "0.00012" and first succeeds as "0.000123".
    for (int decimals = 1; decimals < 60; ++decimals)
    {
        const std::string text = fixedDecimals (value, decimals);
        if (readsBackAs (text, value))
            return text;
    }
    return fixedDecimals (value, 60);
}

std::string modelFileText (const ModelFileContent& content)
{
    std::string text = "{\n";
    text += "  \"version\": \"0.5.4\",\n";
    text += "  \"metadata\": {\n";
    text += "    \"loudness\": " + fixedDecimals (content.loudnessDb, 2) + ",\n";
    text += "    \"date\": \"" + std::string (designDate) + "\",\n";
    text += "    \"gain\": " + fixedDecimals (content.gainSetting, 1) + ",\n";
    text += "    \"training\": {\n";
    text += "      \"method\": \"designed\",\n";
    text += "      \"note\": \"Weights chosen by design (amp " + std::to_string (content.amp) + "), not trained on and not captured from any amplifier; see tools/make-models.\"\n";
    text += "    }\n";
    text += "  },\n";
    text += "  \"architecture\": \"WaveNet\",\n";
    text += "  ";
    text += configText;
    text += ",\n";
    text += "  \"weights\": [";
    for (size_t i = 0; i < content.weights.size(); ++i)
    {
        // Writes sixteen weights per line: a new indented line comes before weights 0, 16, 32 …,
        // and a space before the rest. A comma follows every weight but the last.
        text += i % 16 == 0 ? "\n    " : " ";
        text += formatWeight (content.weights[i]);
        if (i + 1 < content.weights.size())
            text += ",";
    }
    text += "\n  ],\n";
    text += "  \"sample_rate\": 48000\n";
    text += "}\n";
    return text;
}

} // namespace ampdesign
