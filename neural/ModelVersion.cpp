/*
 * Parses "major.minor.patch" version strings and accepts only 0.5.x. The text is split at its
 * first two dots, and the patch ends at the first line feed. convertPart converts each part, and
 * its statuses are mapped to the exceptions the header lists. Negative parts are refused only
 * after all three parts convert.
 */
#include "neural/ModelVersion.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace neural
{

namespace
{

// The outcome of converting one part. It is a status rather than an exception so the caller can
// put the whole text into its message.
enum class PartStatus
{
    ok,
    invalid,
    outOfRange
};

// Base-10 with leading white space and one sign, stopping at the first
// non-digit: the rules of std::stoi, with its failures reported as a status.
PartStatus convertPart (const std::string& part, int32_t& value)
{
    const char* begin = part.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so it must be reset before the call.
    errno = 0;
    const long converted = std::strtol (begin, &end, 10);
    // No digits were consumed. For example, a text "1" without dots leaves an empty minor part,
    // which ends up here.
    if (end == begin)
        return PartStatus::invalid;
    // long may be 64 bits, so ERANGE alone misses values such as 3000000000 that fit a long but
    // not an int32_t.
    if (errno == ERANGE || converted < std::numeric_limits<int32_t>::min()
        || converted > std::numeric_limits<int32_t>::max())
        return PartStatus::outOfRange;
    value = static_cast<int32_t> (converted);
    return PartStatus::ok;
}

} // namespace

ModelVersion parseModelVersion (const std::string& text)
{
    const auto firstDot = text.find ('.');
    // With no dot, substr(0, npos) takes the whole text as major, while minor and patch stay empty
    // and later fail as invalid.
    const std::string majorText = text.substr (0, firstDot);
    std::string minorText;
    std::string patchText;
    if (firstDot != std::string::npos)
    {
        const auto secondDot = text.find ('.', firstDot + 1);
        minorText = text.substr (firstDot + 1, secondDot == std::string::npos ? std::string::npos
                                                                              : secondDot - firstDot - 1);
        if (secondDot != std::string::npos)
        {
            const auto lineFeed = text.find ('\n', secondDot + 1);
            patchText = text.substr (secondDot + 1, lineFeed == std::string::npos ? std::string::npos
                                                                                  : lineFeed - secondDot - 1);
        }
    }

    ModelVersion version;
    const std::string* parts[] = { &majorText, &minorText, &patchText };
    int32_t* values[] = { &version.major, &version.minor, &version.patch };
    for (int part = 0; part < 3; ++part)
    {
        switch (convertPart (*parts[part], *values[part]))
        {
            case PartStatus::ok:
                break;
            case PartStatus::invalid:
                throw std::invalid_argument ("Invalid version string: " + text);
            case PartStatus::outOfRange:
                throw std::out_of_range ("Version string out of range: " + text);
        }
    }

    // Because this check runs after conversion, "-1.5.0" raises invalid_argument rather than
    // out_of_range.
    if (version.major < 0 || version.minor < 0 || version.patch < 0)
        throw std::invalid_argument ("Negative version component: " + text);
    return version;
}

void checkModelVersion (const std::string& text)
{
    const ModelVersion version = parseModelVersion (text);
    // The patch is parsed and validated but never compared, so any 0.5.x is accepted.
    if (version.major != 0 || version.minor != 5)
        throw std::runtime_error ("Model config is an unsupported version " + text
                                  + ". Try either converting the model to a more recent version, or update "
                                    "your version of the plugin.");
}

} // namespace neural
