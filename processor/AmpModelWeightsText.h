#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// The "weights" array of a model file's top level, read straight from the
// text: JUCE's parser would build one variant object per weight, most of the
// cost of building the amp model bank. Both functions accept only plain,
// well-formed text and give up on anything else, so that the caller can hand
// such text to JUCE's parser whole. Any thread; nothing is shared.

// Where the array stands: text[begin] is its '[', text[end - 1] its ']'.
struct WeightsSpan
{
    size_t begin = 0;
    size_t end = 0;
};

// The value of the one top-level "weights" key, when the text is a JSON object
// of ASCII layout that holds exactly one such key whose value is an array.
std::optional<WeightsSpan> findTopLevelWeights (const char* text, size_t sizeInBytes);

// Appends the array's elements as JUCE's parser and the model file reader
// would read them: integer tokens of up to 18 digits exactly, others through
// JUCE's own double reading. Returns false, with weights in any state, for
// any element that is not such a plain number.
bool readPlainWeights (const char* text, WeightsSpan span, std::vector<float>& weights);
