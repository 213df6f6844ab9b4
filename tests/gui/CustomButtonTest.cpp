/*
 * Checks CustomButton, built on a parameter-only host. It tests how the button paints its lit or
 * unlit image stretched over its bounds, that undecodable image data paints nothing, its initial
 * lit state and parameter, and that turnOff writes only its own state parameter. The render is
 * compared to the art only where the art is locally flat, so scaling alone cannot cause a
 * mismatch. The image test runs once for each of two 108 × 69 image pairs.
 */
#include "ControlTestSupport.h"

#include "gui/CustomButton.h"
#include "processor/ParameterIds.h"

#include <BinaryData.h>

namespace
{
// Embedded lit and unlit image data with their byte counts, plus a name for messages and test
// names.
struct ImagePair
{
    const char* name;
    const char* lit;
    int litSize;
    const char* unlit;
    int unlitSize;
};

// Lets gtest print a parameter by its name instead of its bytes.
std::ostream& operator<< (std::ostream& out, const ImagePair& pair)
{
    return out << pair.name;
}

class CustomButtonTest : public ::testing::Test
{
protected:
    // Each button shares the fixture host's parameter state. Its defaults are enough for tests
    // that only paint.
    std::unique_ptr<CustomButton> makeButton (const ImagePair& images, const juce::String& stateParameterId = ID::gainState,
                                              const juce::String& parameterA = ID::ampGain,
                                              const juce::String& parameterB = ID::ampGain)
    {
        return std::make_unique<CustomButton> (host.parameterState, images.lit, images.litSize, images.unlit,
                                               images.unlitSize, stateParameterId, "gain", parameterA, parameterB);
    }

    // Declared before host, so JUCE's GUI is initialised before the host is built and shut down
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ControlTest::ParameterHost host;
};

// Mean channel distance between a render and an image stretched over the
// render's size, sampled at the render's pixel centres where the image is
// locally flat (so that resampling cannot explain a difference).
struct StretchComparison
{
    double meanDistance = 0.0;
    int maxDistance = 0;
    int samples = 0;
};

// The scale runs from render to art. At 81 × 52 over 108 × 69, sx is 1.333 and sy is 1.327.
StretchComparison compareStretched (const juce::Image& render, const juce::Image& art)
{
    StretchComparison result;
    const double sx = art.getWidth() / (double) render.getWidth();
    const double sy = art.getHeight() / (double) render.getHeight();

    for (int y = 0; y < render.getHeight(); ++y)
        for (int x = 0; x < render.getWidth(); ++x)
        {
            // Render pixel centres map into the art. The last column, x = 80, gives 80.5 × 1.333 =
            // 107, the art's last column.
            const int ax = (int) ((x + 0.5) * sx);
            const int ay = (int) ((y + 0.5) * sy);
            // isFlatAround also rejects the art's border pixels, so edges are never sampled.
            if (! ControlTest::isFlatAround (art, ax, ay, 6))
                continue;
            const int distance = ControlTest::channelDistance (render.getPixelAt (x, y), art.getPixelAt (ax, ay));
            result.meanDistance += distance;
            result.maxDistance = juce::jmax (result.maxDistance, distance);
            ++result.samples;
        }

    // With no flat samples the mean stays 0. The callers assert a sample count before trusting it.
    if (result.samples > 0)
        result.meanDistance /= result.samples;
    return result;
}

class ButtonImageTest : public CustomButtonTest, public ::testing::WithParamInterface<ImagePair>
{
};

// At scale 0.75 a 108 × 69 button is 81 × 52 pixels: the image is stretched
// by 0.75 across and 0.754 down to fill it.
TEST_P (ButtonImageTest, paintsItsLitOrUnlitImageStretchedOverItsBounds)
{
    const auto& pair = GetParam();
    const auto litArt = ControlTest::decode (pair.lit, pair.litSize);
    const auto unlitArt = ControlTest::decode (pair.unlit, pair.unlitSize);
    // The 81 × 52 bounds below are three quarters of this size, so the art must really be 108 ×
    // 69.
    ASSERT_EQ (litArt.getWidth(), 108);
    ASSERT_EQ (litArt.getHeight(), 69);

    auto button = makeButton (pair);
    button->setBounds (0, 0, 81, 52);

    for (const int lit : { 1, 0 })
    {
        SCOPED_TRACE (lit == 1 ? "lit" : "unlit");
        button->lit = lit;
        const auto image = ControlTest::render (*button);
        ControlTest::keepRender (image, juce::String ("button ") + pair.name + (lit == 1 ? " lit" : " unlit"));

        const auto& own = lit == 1 ? litArt : unlitArt;
        const auto& other = lit == 1 ? unlitArt : litArt;
        const auto toOwn = compareStretched (image, own);
        const auto toOther = compareStretched (image, other);

        // At least a quarter of the 4212 render pixels must land on flat art, so the means rest on
        // enough samples.
        ASSERT_GT (toOwn.samples, 81 * 52 / 4);
        EXPECT_LT (toOwn.meanDistance, 3.0);
        EXPECT_LE (toOwn.maxDistance, 24);
        // The render must be clearly nearer its own art than the other state's art, so painting
        // the wrong image cannot pass.
        EXPECT_GT (toOther.meanDistance, toOwn.meanDistance + 5.0);

        // Corners come from the image's corners: stretched, not fitted or cropped.
        for (const auto& corner : { juce::Point<int> (1, 1), { 79, 1 }, { 1, 50 }, { 79, 50 } })
        {
            // Corner (79, 50) maps to (79.5 × 108 / 81, 50.5 × 69 / 52) = (106, 67). The tolerance
            // is wide because corners are not checked for flatness.
            const juce::Point<int> artCorner ((int) ((corner.x + 0.5) * 108 / 81), (int) ((corner.y + 0.5) * 69 / 52));
            EXPECT_LE (ControlTest::channelDistance (image.getPixelAt (corner.x, corner.y),
                                                     own.getPixelAt (artCorner.x, artCorner.y)),
                       40)
                << "corner " << corner.x << ", " << corner.y;
        }
    }
}

// The name generator turns each pair's name into its test name.
INSTANTIATE_TEST_SUITE_P (
    ButtonsOf108x69, ButtonImageTest,
    ::testing::Values (ImagePair { "gain", BinaryData::buttongainon_png, BinaryData::buttongainon_pngSize,
                                   BinaryData::buttongainoff_png, BinaryData::buttongainoff_pngSize },
                       ImagePair { "p1", BinaryData::button_P1_on_png, BinaryData::button_P1_on_pngSize,
                                   BinaryData::button_P1_off_png, BinaryData::button_P1_off_pngSize }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

const ImagePair gainImages { "gain", BinaryData::buttongainon_png, BinaryData::buttongainon_pngSize,
                             BinaryData::buttongainoff_png, BinaryData::buttongainoff_pngSize };

TEST_F (CustomButtonTest, dataTooShortToBeAnImagePaintsNothing)
{
    const char tooShort[] = { '\x89', 'P', 'N', 'G' };
    // Both images are too short: the lit data is four bytes, and the real unlit data is cut to
    // four bytes by its size.
    const ImagePair broken { "broken", tooShort, 4, BinaryData::buttongainoff_png, 4 };
    auto button = makeButton (broken);
    button->setBounds (0, 0, 81, 52);

    EXPECT_FALSE (button->onImage.isValid());
    EXPECT_FALSE (button->offImage.isValid());
    for (const int lit : { 1, 0 })
    {
        button->lit = lit;
        const auto image = ControlTest::render (*button);
        // ASSERT stops at the first painted pixel instead of reporting thousands.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "at " << x << ", " << y;
    }
}

// A new button is unlit and points at parameterA, whatever an earlier button was switched to.
TEST_F (CustomButtonTest, newButtonIsUnlitAndStandsForItsFirstParameter)
{
    auto eq = makeButton (gainImages, ID::eqState, ID::thickness, ID::presence);
    EXPECT_EQ (eq->lit, 0);
    EXPECT_EQ (eq->currentParameter, ID::thickness);
    EXPECT_EQ (eq->getName(), "button");

    // Another surface's button that stood for the second parameter does not
    // carry over to a new one.
    eq->currentParameter = eq->parameterB;
    auto next = makeButton (gainImages, ID::eqState, ID::thickness, ID::presence);
    EXPECT_EQ (next->currentParameter, ID::thickness);
}

// turnOff clears lit and writes false to the state parameter only when that id names a parameter.
// Every other parameter keeps its value.
TEST_F (CustomButtonTest, turnOffDarkensAndWritesFalseToItsStateParameter)
{
    struct Case
    {
        const char* stateParameterId;
        bool namesAParameter;
    };
    // "ir state" is not a parameter of the tree, so no parameter should change in that case.
    const Case cases[] = { { ID::gainState, true }, { ID::p1State, true }, { "ir state", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stateParameterId);
        // Every parameter is pushed to normalised 1 first, so a write of false shows up as 0.
        for (auto* parameter : host.getParameters())
            parameter->setValueNotifyingHost (1.0f);
        juce::Array<float> before;
        for (auto* parameter : host.getParameters())
            before.add (parameter->getValue());

        auto button = makeButton (gainImages, c.stateParameterId);
        button->lit = 1;
        button->turnOff();

        EXPECT_EQ (button->lit, 0);
        const auto& parameters = host.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
        {
            // Assumes every parameter of the host is ranged, which is what gives getParameterID.
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            const bool isTarget = c.namesAParameter && parameter->getParameterID() == c.stateParameterId;
            EXPECT_EQ (parameter->getValue(), isTarget ? 0.0f : before[i]) << parameter->getParameterID();
        }
    }
}
} // namespace
