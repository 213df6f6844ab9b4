/*
 * Reads typed values from a JSON model configuration. Integers are checked against the 32-bit
 * range before the library converts them, so an out-of-range value fails with an error that names
 * its key.
 */
#include "neural/ConfigReader.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace neural
{

namespace
{

constexpr int64_t smallestInt = std::numeric_limits<int32_t>::min();
constexpr int64_t largestInt = std::numeric_limits<int32_t>::max();

bool fitsInt (const nlohmann::json& value)
{
    switch (value.type())
    {
        case nlohmann::json::value_t::number_integer:
        {
            const auto number = value.get<int64_t>();
            return number >= smallestInt && number <= largestInt;
        }
        case nlohmann::json::value_t::number_unsigned:
            // An unsigned value cannot be negative, so only the upper bound applies.
            return value.get<uint64_t>() <= static_cast<uint64_t> (largestInt);
        case nlohmann::json::value_t::number_float:
        {
            // Truncation toward zero must land in range; NaN never does.
            const double number = value.get<double>();
            // Example: -2147483648.9 truncates to the smallest int and passes, while -2147483649.0
            // fails. Any comparison with NaN is false.
            return number > static_cast<double> (smallestInt) - 1.0 && number < static_cast<double> (largestInt) + 1.0;
        }
        default:
            return true; // booleans fit; other kinds fail with the library's type error
    }
}

} // namespace

ConfigReader::ConfigReader (nlohmann::json& object) : object (object) {}

nlohmann::json& ConfigReader::at (const char* key)
{
    // The non-const subscript inserts a null member for a missing key.
    return object[key];
}

int32_t ConfigReader::toInt (const nlohmann::json& value, const std::string& name)
{
    if (! fitsInt (value))
        throw std::out_of_range ("Config value \"" + name + "\" is out of range: " + value.dump());
    // Once the range check has passed, the conversion truncates floats toward zero and turns
    // booleans into 0 or 1.
    return value.get<int32_t>();
}

int32_t ConfigReader::readInt (const char* key)
{
    return toInt (at (key), key);
}

float ConfigReader::readFloat (const char* key)
{
    return at (key).get<float>();
}

bool ConfigReader::readBool (const char* key)
{
    return at (key).get<bool>();
}

std::string ConfigReader::readString (const char* key)
{
    return at (key).get<std::string>();
}

std::vector<int32_t> ConfigReader::readIntList (const char* key)
{
    nlohmann::json& value = at (key);
    std::vector<int32_t> list;
    for (size_t i = 0; ! value.is_null() && i < value.size(); ++i)
        list.push_back (toInt (value[i], std::string (key) + "[" + std::to_string (i) + "]"));
    return list;
}

} // namespace neural
