/*
 * Checks that the direct weights reader agrees with JUCE's whole-text JSON parse.
 * findTopLevelWeights locates the top-level "weights" array in the raw text, and readPlainWeights
 * reads that span as plain numbers. readAmpModelText must give the same weights whether or not
 * that direct path accepts the text. weightsByJuce is the reference: it parses everything and
 * keeps each numeric element.
 */
#include <gtest/gtest.h>

#include "processor/AmpModelFile.h"
#include "processor/AmpModelWeightsText.h"
#include "processor/EmbeddedResource.h"

#include <string>
#include <vector>

namespace
{

// The weights as JUCE's parser reads the whole text: every number of the
// top-level "weights" array.
std::vector<float> weightsByJuce (const std::string& text)
{
    std::vector<float> weights;
    const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
    // getArray yields null when "weights" is missing or is not an array, which leaves the result
    // empty; an int64 element goes through double before float, as readAmpModelText's result must
    // too.
    if (const auto* elements = parsed.getProperty ("weights", {}).getArray())
        for (const auto& element : *elements)
            if (element.isDouble() || element.isInt() || element.isInt64())
                weights.push_back ((float) (double) element);
    return weights;
}

std::vector<float> weightsRead (const std::string& text)
{
    neural::ModelData data;
    EXPECT_TRUE (readAmpModelText (text.data(), text.size(), data));
    return data.weights;
}

} // namespace

TEST (AmpModelWeightsText, everyEmbeddedModelReadsAsJuceReadsItWhole)
{
    for (int amp = 1; amp <= 2; ++amp)
    {
        for (int halfSteps = 0; halfSteps < 19; ++halfSteps)
        {
            const auto name = ampModelFileName (amp, 1.0 + 0.5 * halfSteps);
            SCOPED_TRACE (name);
            const auto resource = findEmbeddedResource (name);
            ASSERT_TRUE (resource.isAvailable());
            // The embedded bytes are copied into a string with an explicit length, so both readers
            // see the same buffer, which need not end in a zero byte.
            const std::string text (resource.data, (size_t) resource.size);

            // The straight reading is the one taken, not JUCE's whole parse.
            const auto span = findTopLevelWeights (text.data(), text.size());
            ASSERT_TRUE (span.has_value());
            std::vector<float> plain;
            // Requiring the direct path to succeed on each embedded file means the comparison
            // below covers the direct reader and not just the fallback.
            ASSERT_TRUE (readPlainWeights (text.data(), *span, plain));

            neural::ModelData data;
            ASSERT_TRUE (readAmpModelText (text.data(), text.size(), data));
            const auto expected = weightsByJuce (text);
            // Each of the 38 embedded files, 19 gains for each amp, must hold exactly 13802
            // weights by JUCE's count.
            ASSERT_EQ (expected.size(), 13802u);
            EXPECT_EQ (data.weights, expected);
            EXPECT_EQ (plain, expected);
            EXPECT_EQ (data.version, "0.5.4");
            EXPECT_EQ (data.architecture, "WaveNet");
            EXPECT_TRUE (data.config.is_object());
            EXPECT_DOUBLE_EQ (data.expectedSampleRate, 48000.0);
        }
    }
}

TEST (AmpModelWeightsText, plainAndUnusualTextsReadAsJuceReadsThem)
{
    // The plain flag says whether the direct path must accept a text. Texts it refuses, such as
    // duplicate, escaped or only nested keys, must still read the same as JUCE reads them.
    const struct
    {
        const char* name;
        std::string text;
        bool plain; // read straight, without JUCE's whole parse
    } cases[] = {
        { "numbers of every form", R"({"weights": [1, 2.5, -3e2, -0.0, 7E-1, 0.1234567890123456789, 123456789012345678]})", true },
        { "spaces and a trailing comma", "{ \"a\" : [ {\"weights\": [9]} ],\n\t\"weights\" : [ 1 ,2 , ] }", true },
        { "empty array", R"({"weights": []})", true },
        { "key inside a string", R"({"note": "\"weights\": [5]", "weights": [1.5]})", true },
        { "only nested weights", R"({"config": {"weights": [1.0, 2.0]}})", false },
        { "two weights keys", R"({"weights": [1.0], "weights": [2.0, 3.0]})", false },
        { "escaped key", R"({"weigh\u0074s": [1.0, 2.0]})", false },
        { "weights not an array", R"({"weights": 4})", false },
        { "elements that are not numbers", R"({"weights": [0.5, "1.0", [2.0], {"w": 3.0}, true, 0.25]})", false },
        { "space after a minus", R"({"weights": [- 1.5, 2]})", false },
        { "zero byte", std::string ("{\"weights\": [1.0]}\0 tail", 24), false },
        { "single-quoted value", R"({"name": 'a"b', "weights": [1.0]})", true },
    };

    for (const auto& entry : cases)
    {
        SCOPED_TRACE (entry.name);
        const auto span = findTopLevelWeights (entry.text.data(), entry.text.size());
        std::vector<float> plain;
        // readPlainWeights runs only when a span was found, so a missing span counts as a refusal
        // of the direct path.
        EXPECT_EQ (span.has_value() && readPlainWeights (entry.text.data(), *span, plain), entry.plain);
        EXPECT_EQ (weightsRead (entry.text), weightsByJuce (entry.text));
    }
}
