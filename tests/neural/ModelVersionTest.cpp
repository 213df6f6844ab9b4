/*
 * Pins how model version strings are parsed and checked: which texts parse to which numbers and
 * pass the check, and which are refused with which exception type and exact message. Table-driven
 * cases run under SCOPED_TRACE so a failing check names its input.
 */
#include "neural/ModelVersion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{

struct AcceptedVersion
{
    std::string text;
    int32_t major;
    int32_t minor;
    int32_t patch;
};

TEST (ModelVersion, supportedVersionsParseAndPassTheCheck)
{
    // Parsing is lenient as pinned here: text after the patch number, leading spaces or a plus
    // sign before a part, and a minus sign on a zero major all still read as 0.5.4.
    const AcceptedVersion cases[] = {
        { "0.5.4", 0, 5, 4 },
        { "0.5.0", 0, 5, 0 },
        { "0.5.12", 0, 5, 12 },
        { "0.5.4x", 0, 5, 4 },
        { "0.5.4.1", 0, 5, 4 },
        { " 0. 5.+4", 0, 5, 4 },
        { "0.5.4\n9", 0, 5, 4 },
        { "-0.5.4", 0, 5, 4 },
    };
    for (const auto& accepted : cases)
    {
        SCOPED_TRACE (accepted.text);
        const neural::ModelVersion version = neural::parseModelVersion (accepted.text);
        EXPECT_EQ (version.major, accepted.major);
        EXPECT_EQ (version.minor, accepted.minor);
        EXPECT_EQ (version.patch, accepted.patch);
        EXPECT_NO_THROW (neural::checkModelVersion (accepted.text));
    }
}

// Tags which of the three standard exception types each refused case must raise.
enum class ErrorKind
{
    invalidArgument,
    outOfRange,
    runtime
};

struct RefusedVersion
{
    std::string text;
    ErrorKind kind;
    std::string message;
};

const std::string unsupportedTail =
    ". Try either converting the model to a more recent version, or update your version of the plugin.";

TEST (ModelVersion, refusedVersionsThrowTheirKindAndMessage)
{
    // Only 0.5.x passes the check. Other well-formed versions raise runtime_error and malformed
    // ones invalid_argument. Parts beyond int32, such as 2147483648, one past 2147483647, raise
    // out_of_range.
    const RefusedVersion cases[] = {
        { "0.6.0", ErrorKind::runtime, "Model config is an unsupported version 0.6.0" + unsupportedTail },
        { "1.5.0", ErrorKind::runtime, "Model config is an unsupported version 1.5.0" + unsupportedTail },
        { "0.5", ErrorKind::invalidArgument, "Invalid version string: 0.5" },
        { "", ErrorKind::invalidArgument, "Invalid version string: " },
        { "x.5.4", ErrorKind::invalidArgument, "Invalid version string: x.5.4" },
        { "0.5.\n4", ErrorKind::invalidArgument, "Invalid version string: 0.5.\n4" },
        { "0.5.-1", ErrorKind::invalidArgument, "Negative version component: 0.5.-1" },
        { "-1.5.0", ErrorKind::invalidArgument, "Negative version component: -1.5.0" },
        { "0.5.99999999999", ErrorKind::outOfRange, "Version string out of range: 0.5.99999999999" },
        { "2147483648.5.0", ErrorKind::outOfRange, "Version string out of range: 2147483648.5.0" },
        // Parts convert in order: an out-of-range major wins over a missing patch.
        { "99999999999.5", ErrorKind::outOfRange, "Version string out of range: 99999999999.5" },
    };
    for (const auto& refused : cases)
    {
        SCOPED_TRACE (refused.text);
        try
        {
            neural::checkModelVersion (refused.text);
            // Reached only if the check returned without throwing.
            ADD_FAILURE() << "accepted";
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_EQ (refused.kind, ErrorKind::invalidArgument);
            EXPECT_EQ (error.what(), refused.message);
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_EQ (refused.kind, ErrorKind::outOfRange);
            EXPECT_EQ (error.what(), refused.message);
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ (refused.kind, ErrorKind::runtime);
            EXPECT_EQ (error.what(), refused.message);
        }
    }
}

TEST (ModelVersion, otherVersionsStillParse)
{
    // Parsing alone accepts versions the check refuses, such as a major of 1.
    const neural::ModelVersion version = neural::parseModelVersion ("1.2.3");
    EXPECT_EQ (version.major, 1);
    EXPECT_EQ (version.minor, 2);
    EXPECT_EQ (version.patch, 3);
}

} // namespace
