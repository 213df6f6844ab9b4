#pragma once

#include <cstdint>
#include <string>

namespace neural
{

// The format version of an amp model file: "major.minor.patch".
struct ModelVersion
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
};

// Reads "major.minor.patch". Each part is a base-10 integer that may start with
// white space and a sign and ends at its first non-digit, so a patch of "4x"
// reads as 4. The patch ends at the first line feed.
// Throws std::invalid_argument "Invalid version string: <text>" for a part
// without digits, std::out_of_range "Version string out of range: <text>" for
// a part outside 32 bits and std::invalid_argument
// "Negative version component: <text>" for a negative part.
ModelVersion parseModelVersion (const std::string& text);

// Throws unless text parses and names a version this engine reads (0.5.x):
// the errors of parseModelVersion, or std::runtime_error for another version.
void checkModelVersion (const std::string& text);

} // namespace neural
