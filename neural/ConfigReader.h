#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace neural
{

// Reads the keys of a model configuration object with the JSON library's
// modifying key access (a missing key is added as null, and a null object
// becomes an object) and its strict conversions, whose type errors
// (nlohmann::json::type_error) pass through.
//
// - integers accept integer, unsigned, floating-point (truncated toward zero)
//   and boolean values; a value outside 32 bits is refused with
//   std::out_of_range naming the key, where the library would wrap or
//   overflow;
// - floats accept the same kinds; booleans and strings only their own kind;
// - lists read null as empty, an array element by element, and fail with the
//   library's type error for anything else that is not empty.
class ConfigReader
{
public:
    // object must outlive the reader; reading may add null members to it.
    explicit ConfigReader (nlohmann::json& object);

    int32_t readInt (const char* key);
    float readFloat (const char* key);
    bool readBool (const char* key);
    std::string readString (const char* key);
    std::vector<int32_t> readIntList (const char* key);

    // The value at key, added as null when missing.
    nlohmann::json& at (const char* key);

    // An element as readInt() converts it; name is used in the range error.
    static int32_t toInt (const nlohmann::json& value, const std::string& name);

private:
    nlohmann::json& object;
};

} // namespace neural
