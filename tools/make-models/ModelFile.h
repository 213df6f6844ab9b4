#pragma once

#include <string>
#include <vector>

namespace ampdesign
{

// What goes into one factory model file besides its configuration, which is
// the same fixed WaveNet configuration in every file.
struct ModelFileContent
{
    std::vector<float> weights; // 13802, the last one the head scale 0.02
    double loudnessDb = 0.0; // measured
    double gainSetting = 1.0; // 1.0 … 10.0
    int amp = 1;
};

// The model file text: keys "version", "metadata", "architecture", "config",
// "weights", "sample_rate" in this order. Byte for byte deterministic and
// independent of the C locale: every weight is written in plain decimal
// notation with a decimal point and as few digits as give back the same float.
std::string modelFileText (const ModelFileContent& content);

// A float in plain decimal notation, always with a decimal point ("0.0",
// "-1.5", "0.000123"), the shortest such text that reads back as the same float.
std::string formatWeight (float value);

} // namespace ampdesign
