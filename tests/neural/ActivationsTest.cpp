/*
 * Tests the activation registry and each registered activation through Activation::findByName and
 * applyInPlace. The checks cover exact values at chosen points, bit-exact agreement of Fasttanh
 * with a single-precision reference, and ulp bounds of Tanh and Sigmoid against std::tanh and
 * std::exp. They also check that an element's result does not depend on the length of the run it
 * sits in. The helpers look an activation up by name and apply it to one value at a time, which
 * gives a reference for the batched calls. A count of zero or less must leave the buffer alone,
 * and applyToMatrix must change only the block handed to it.
 */
#include "neural/activations/Activation.h"
#include "neural/activations/ActivationFastTanh.h"
#include "neural/activations/ActivationHardTanh.h"
#include "neural/activations/ActivationReLU.h"
#include "neural/activations/ActivationSigmoid.h"
#include "neural/activations/ActivationTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using neural::activations::Activation;

// Throws rather than dereferencing null, so a missing name fails the calling test with the name in
// the message instead of crashing it.
Activation& activationNamed (const std::string& name)
{
    Activation* activation = Activation::findByName (name);
    if (activation == nullptr)
        throw std::runtime_error ("not registered: " + name);
    return *activation;
}

// Runs the activation on a run of length one over the local copy x, so the caller's value is
// untouched and the result comes back by value.
float applied (const std::string& name, float x)
{
    activationNamed (name).applyInPlace (&x, 1);
    return x;
}

// Distance in representable floats.
int64_t ulpDistance (float a, float b)
{
    // Maps a float's bits to an integer that rises with the float's value, so a difference counts
    // the representable floats between two values. Non-negative bits stay as they are; a negative
    // pattern b becomes INT32_MIN - b, so -0.0 (bits INT32_MIN) maps to 0 like +0.0 and is zero
    // ulps from it. Working in int64 keeps INT32_MIN - b and the later difference from
    // overflowing.
    const auto ordered = [] (float f) {
        int32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        return bits < 0 ? int64_t { std::numeric_limits<int32_t>::min() } - bits : int64_t { bits };
    };
    return std::llabs (ordered (a) - ordered (b));
}

// Every operation rounded to single precision on its own, as the formula is
// written; the volatile stores keep the compiler from fusing a product into
// the following sum.
float fastTanhReference (float x)
{
    const auto mul = [] (float a, float b) {
        volatile float product = a * b;
        return static_cast<float> (product);
    };
    const auto add = [] (float a, float b) {
        volatile float sum = a + b;
        return static_cast<float> (sum);
    };
    // a is |x| and q is x squared; each mul and add below rounds to float on its own.
    const float a = std::fabs (x);
    const float q = mul (x, x);
    // Numerator is x times ((0.82122666 a + 0.89322984) q + 2.4555075 a + 2.4555075), built
    // innermost first so the rounding order matches the formula.
    const float numerator = mul (add (mul (add (mul (a, 0.82122666f), 0.89322984f), q), add (mul (a, 2.4555075f), 2.4555075f)), x);
    // Denominator is |0.8146427 x a + x| times (q + 2.4450665), plus 2.4450665.
    const float denominator = add (mul (std::fabs (add (mul (mul (x, 0.8146427f), a), x)), add (q, 2.4450665f)), 2.4450665f);
    // The division is the last rounding and cannot be fused, so it needs no volatile store.
    return numerator / denominator;
}

// Returns count evenly spaced values from `from` to `to`, both ends included, so count must be at
// least 2. For example, sweep (-1, 1, 3) starts -1, 0, 1. Then come magnitudes from 1e-30, growing
// by 3.7 per step while below 1, pushed with both signs.
std::vector<float> sweep (float from, float to, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (from + (to - from) * static_cast<float> (i) / static_cast<float> (count - 1));
    for (float tiny = 1e-30f; tiny < 1.0f; tiny *= 3.7f)
    {
        values.push_back (tiny);
        values.push_back (-tiny);
    }
    return values;
}
} // namespace

// Lookups must match names exactly, with case and trailing spaces counting. Each name must resolve
// to its own class, and repeated lookups must return the same object.
TEST (ActivationRegistry, findsExactlyTheFiveNames)
{
    EXPECT_NE (dynamic_cast<neural::activations::ActivationTanh*> (Activation::findByName ("Tanh")), nullptr);
    EXPECT_NE (dynamic_cast<neural::activations::ActivationHardTanh*> (Activation::findByName ("Hardtanh")), nullptr);
    EXPECT_NE (dynamic_cast<neural::activations::ActivationFastTanh*> (Activation::findByName ("Fasttanh")), nullptr);
    EXPECT_NE (dynamic_cast<neural::activations::ActivationReLU*> (Activation::findByName ("ReLU")), nullptr);
    EXPECT_NE (dynamic_cast<neural::activations::ActivationSigmoid*> (Activation::findByName ("Sigmoid")), nullptr);
    EXPECT_EQ (Activation::findByName ("Fasttanh"), Activation::findByName ("Fasttanh"));
    // Near spellings, other capitalisations and the empty name must all miss.
    for (const char* unknown : { "tanh", "Tanh ", "", "FastTanh", "relu", "Softsign" })
        EXPECT_EQ (Activation::findByName (unknown), nullptr) << unknown;
}

// A tolerance of 0 demands the exact float. The Fasttanh rows show that it passes 1 for large
// inputs (1.00033 at 10, 1.00674 at 100) and falls from 6 to 7.
TEST (Activations, giveTheirDefiningValues)
{
    struct Case
    {
        const char* name;
        float x;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        { "ReLU", -0.5f, 0.0f, 0.0f },
        { "ReLU", 0.5f, 0.5f, 0.0f },
        { "Hardtanh", 2.0f, 1.0f, 0.0f },
        { "Hardtanh", -3.0f, -1.0f, 0.0f },
        { "Hardtanh", 0.3f, 0.3f, 0.0f },
        { "Tanh", 0.0f, 0.0f, 0.0f },
        { "Tanh", 0.5f, 0.46211716f, 1e-7f },
        { "Tanh", -3.0f, -0.99505475f, 1e-7f },
        { "Tanh", 30.0f, 1.0f, 0.0f },
        { "Sigmoid", 0.0f, 0.5f, 0.0f },
        { "Sigmoid", 2.0f, 0.880797f, 1e-6f },
        { "Sigmoid", -200.0f, 0.0f, 0.0f },
        { "Fasttanh", 0.0f, 0.0f, 0.0f },
        { "Fasttanh", 1.0f, 0.76184f, 1e-5f },
        { "Fasttanh", 2.0f, 0.96372f, 1e-5f },
        { "Fasttanh", -2.0f, -0.96372f, 1e-5f },
        { "Fasttanh", 6.0f, 0.99984f, 1e-5f },
        { "Fasttanh", 7.0f, 0.99981f, 1e-5f },
        { "Fasttanh", 10.0f, 1.00033f, 1e-5f },
        { "Fasttanh", 100.0f, 1.00674f, 1e-5f },
    };
    // The streamed name and input identify which row of the table failed.
    for (const auto& c : cases)
        EXPECT_NEAR (applied (c.name, c.x), c.expected, c.tolerance) << c.name << "(" << c.x << ")";
}

TEST (Activations, fastTanhRoundsEveryStepAsWritten)
{
    // Lengths that exercise full packets and every tail length.
    const auto values = sweep (-120.0f, 120.0f, 100003);
    auto results = values;
    // The whole buffer goes in one call, so the batched kernel, not the one-value path, is
    // compared; the sweep's step is 240 / 100002, about 0.0024.
    activationNamed ("Fasttanh").applyInPlace (results.data(), static_cast<int32_t> (results.size()));
    // ASSERT_EQ requires bit equality with the reference, and hexfloat prints the failing input
    // exactly.
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ (results[i], fastTanhReference (values[i])) << std::hexfloat << values[i];
}

// Tanh is a rational approximation (its bound for every instruction set is
// checked in KernelVariantsTest); Sigmoid follows the library's exp.
TEST (Activations, tanhAndSigmoidStayWithinAFewUlpsOfTheLibrary)
{
    // Step 50 / 400000 = 1.25e-4 over [-25, 25], plus the tiny values, in one call per activation.
    const auto values = sweep (-25.0f, 25.0f, 400001);
    auto tanhs = values;
    auto sigmoids = values;
    activationNamed ("Tanh").applyInPlace (tanhs.data(), static_cast<int32_t> (tanhs.size()));
    activationNamed ("Sigmoid").applyInPlace (sigmoids.data(), static_cast<int32_t> (sigmoids.size()));
    for (size_t i = 0; i < values.size(); ++i)
    {
        // The library references are computed in float; Tanh may be 7 ulps off, Sigmoid 4.
        ASSERT_LE (ulpDistance (tanhs[i], std::tanh (values[i])), 7) << values[i];
        ASSERT_LE (ulpDistance (sigmoids[i], 1.0f / (1.0f + std::exp (-values[i]))), 4) << values[i];
    }
    // A NaN input must come out as NaN from Tanh rather than be clamped.
    EXPECT_TRUE (std::isnan (applied ("Tanh", std::numeric_limits<float>::quiet_NaN())));
}

// For each activation and each run length 1 to 19, batched output must equal the one-value output
// bit for bit. The inputs step from -4 by 0.43, reaching 3.74 at index 18, so they cross zero and
// ±1.
TEST (Activations, resultDoesNotDependOnPositionInTheRun)
{
    for (const char* name : { "Tanh", "Hardtanh", "Fasttanh", "ReLU", "Sigmoid" })
        for (int32_t length = 1; length <= 19; ++length)
        {
            std::vector<float> values;
            for (int32_t i = 0; i < length; ++i)
                values.push_back (-4.0f + 0.43f * static_cast<float> (i));
            auto together = values;
            activationNamed (name).applyInPlace (together.data(), length);
            for (int32_t i = 0; i < length; ++i)
                ASSERT_EQ (together[static_cast<size_t> (i)], applied (name, values[static_cast<size_t> (i)]))
                    << name << " length " << length << " index " << i;
        }
}

// Counts of 0 and of -5 must both be no-ops, leaving every value exactly as it was.
TEST (Activations, nonPositiveCountChangesNothing)
{
    for (const char* name : { "Tanh", "Hardtanh", "Fasttanh", "ReLU", "Sigmoid" })
    {
        float values[3] = { -2.0f, 0.7f, 3.0f };
        activationNamed (name).applyInPlace (values, 0);
        activationNamed (name).applyInPlace (values, -5);
        EXPECT_EQ (values[0], -2.0f) << name;
        EXPECT_EQ (values[1], 0.7f) << name;
        EXPECT_EQ (values[2], 3.0f) << name;
    }
}

// Every entry is 5 and Hardtanh clips it to 1, so a 1 marks a touched element and a 5 an untouched
// one. In the column-major MatrixXf, topRows (2) is a block whose columns are not contiguous,
// while middleCols (1, 1) is one contiguous column.
TEST (Activations, matrixFormsChangeExactlyTheGivenElements)
{
    auto& hardTanh = activationNamed ("Hardtanh");
    const Eigen::MatrixXf original = Eigen::MatrixXf::Constant (4, 3, 5.0f);

    Eigen::MatrixXf rows = original;
    hardTanh.applyToMatrix (rows.topRows (2));
    Eigen::MatrixXf columns = original;
    hardTanh.applyToMatrix (columns.middleCols (1, 1));
    Eigen::MatrixXf whole = original;
    hardTanh.applyToMatrix (whole);

    for (Eigen::Index r = 0; r < 4; ++r)
        for (Eigen::Index c = 0; c < 3; ++c)
        {
            EXPECT_EQ (rows (r, c), r < 2 ? 1.0f : 5.0f) << r << "," << c;
            EXPECT_EQ (columns (r, c), c == 1 ? 1.0f : 5.0f) << r << "," << c;
            EXPECT_EQ (whole (r, c), 1.0f) << r << "," << c;
        }
}
