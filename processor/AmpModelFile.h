#pragma once

#include <juce_core/juce_core.h>

#include "neural/ModelData.h"

#include <cstddef>

// The embedded amp model files: their names and the reading of their top level
// into neural::ModelData. Any thread; nothing is shared.

// "AMP", the amp number, "-GAIN", the gain with exactly one decimal place,
// ".json": ampModelFileName (2, 10.0) is "AMP2-GAIN10.0.json".
juce::String ampModelFileName (int ampNumber, double gain);

// Reads "version", "architecture", "config", "metadata", "weights" and
// "sample_rate" of a model file's UTF-8 text into data (other keys are
// ignored). "config" and "metadata" become JSON null unless they are objects.
// Every number in "weights" is kept, whether or not it was written with a
// decimal point; other elements are skipped.
// Returns false, leaving data untouched, when the text is not a JSON object.
// May throw nlohmann::json's exceptions for values it cannot carry over.
bool readAmpModelText (const char* text, size_t sizeInBytes, neural::ModelData& data);
