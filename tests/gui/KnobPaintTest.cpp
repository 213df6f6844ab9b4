#include "ControlTestSupport.h"
#include "tests/processor/ProcessorTestSupport.h"

#include "gui/CustomRotarySlider.h"
#include "processor/ParameterIds.h"

#include <BinaryData.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
const juce::Colour amber (0xffffc600);

TEST (KnobGlowTables, ringAlphaBytesAndIncrements)
{
    const int alphaBytes[] = { 242, 215, 191, 169, 150, 133, 118, 105, 93, 82, 73, 65, 57, 51, 45, 40, 36, 31, 28, 25,
                               22, 19, 17, 15, 14, 12, 11, 9, 8, 7, 7, 6, 5, 5, 4, 4, 3, 3, 3, 2 };
    for (int ring = 0; ring < CustomRotarySlider::glowRingCount; ++ring)
    {
        const auto alpha = CustomRotarySlider::glowAlphas[(size_t) ring];
        EXPECT_EQ (juce::roundToInt (alpha * 255.0f), alphaBytes[ring]) << "ring " << ring;
        EXPECT_FLOAT_EQ (alpha, (float) (0.95 * std::exp (-0.12 * ring))) << "ring " << ring;
        EXPECT_FLOAT_EQ (CustomRotarySlider::glowIncrements[(size_t) ring], (float) (0.012 * std::exp (0.06 * ring)))
            << "ring " << ring;
    }
    EXPECT_FLOAT_EQ (CustomRotarySlider::glowIncrements.front(), 0.012f);
    EXPECT_NEAR (CustomRotarySlider::glowIncrements.back(), 0.12457f, 1e-5f);
}

// A dial pixel of the artwork that lies inside the pointer mark, where turning
// and resampling cannot change its colour much.
struct MarkPixel
{
    int x, y;
    juce::Colour colour;
};

std::vector<MarkPixel> markPixels (const juce::Image& dial)
{
    std::vector<MarkPixel> pixels;
    for (int y = 0; y < dial.getHeight(); ++y)
        for (int x = 0; x < dial.getWidth(); ++x)
            if (dial.getPixelAt (x, y).getAlpha() == 255 && ControlTest::isFlatAround (dial, x, y, 8))
                pixels.push_back ({ x, y, dial.getPixelAt (x, y) });
    return pixels;
}

struct PaintCase
{
    const char* parameterId;
    double value;
    double pointerAngle; // radians, 0 up, clockwise
    std::vector<double> litAngles; // solid amber at 0.98 of the ring radius
    std::vector<double> darkAngles; // nothing drawn there
};

std::ostream& operator<< (std::ostream& out, const PaintCase& c)
{
    return out << c.parameterId << " at " << c.value;
}

class KnobPaintTest : public ProcessorTest, public ::testing::WithParamInterface<PaintCase>
{
protected:
    void TearDown() override
    {
        attachment.reset();
        knob.reset();
        ProcessorTest::TearDown();
    }

    juce::Label nameLabel, valueLabel;
    std::unique_ptr<CustomRotarySlider> knob;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
};

// The large knob at scale 1.0 is as large as its dial: 499 × 500.
TEST_P (KnobPaintTest, drawsTheGlowArcAndTheDialTurnedToTheValue)
{
    const auto& c = GetParam();
    const auto dial = ControlTest::decode (BinaryData::buttonbigdial_png, BinaryData::buttonbigdial_pngSize);
    const auto mark = markPixels (dial);
    ASSERT_GE (mark.size(), 20u);

    knob = std::make_unique<CustomRotarySlider> (BinaryData::buttonbigdial_png, BinaryData::buttonbigdial_pngSize,
                                                 *processor, processor->parameterState, nullptr, &nameLabel, &valueLabel);
    knob->setBounds (0, 0, dial.getWidth(), dial.getHeight());
    knob->parameterId = c.parameterId;
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor->parameterState,
                                                                                         c.parameterId, *knob);
    knob->setValue (c.value, juce::sendNotificationSync);

    const auto image = ControlTest::render (*knob);
    ControlTest::keepRender (image, juce::String ("knob ") + c.parameterId + " " + juce::String (c.value, 2));

    const double cx = image.getWidth() / 2.0, cy = image.getHeight() / 2.0;

    // The pointer mark lands where the artwork's mark goes when turned about the centre.
    const double cosA = std::cos (c.pointerAngle), sinA = std::sin (c.pointerAngle);
    for (const auto& pixel : mark)
    {
        const double dx = pixel.x + 0.5 - cx, dy = pixel.y + 0.5 - cy;
        const int x = (int) std::floor (cx + cosA * dx - sinA * dy);
        const int y = (int) std::floor (cy + sinA * dx + cosA * dy);
        ASSERT_LE (ControlTest::channelDistance (image.getPixelAt (x, y), pixel.colour), 48)
            << "artwork pixel " << pixel.x << ", " << pixel.y << " drawn at " << x << ", " << y;
    }

    // An unturned dial is drawn as the artwork is, pixel for pixel.
    if (c.pointerAngle == 0.0)
    {
        for (const auto& pixel : mark)
            ASSERT_LE (ControlTest::channelDistance (image.getPixelAt (pixel.x, pixel.y), pixel.colour), 2);
    }

    // The glow's solid band lies between 0.96 and 1.0 of the ring radius.
    const double radiusX = image.getWidth() * (1.0 - 2 * 0.093) / 2.0;
    const double radiusY = (image.getHeight() - 2 * 0.093 * image.getWidth()) / 2.0;
    auto onBand = [&] (double angle) {
        return image.getPixelAt ((int) (cx + std::sin (angle) * 0.98 * radiusX),
                                 (int) (cy - std::cos (angle) * 0.98 * radiusY));
    };
    for (const auto angle : c.litAngles)
        EXPECT_LE (ControlTest::channelDistance (onBand (angle), amber), 2) << "lit at " << angle;
    for (const auto angle : c.darkAngles)
        EXPECT_EQ (onBand (angle).getAlpha(), 0) << "dark at " << angle;
}

std::vector<double> everyTenDegrees()
{
    std::vector<double> angles;
    for (int degrees = 0; degrees < 360; degrees += 10)
        angles.push_back (degrees * pi / 180.0);
    return angles;
}

INSTANTIATE_TEST_SUITE_P (
    Values, KnobPaintTest,
    ::testing::Values (
        // At the minimum the glow has no sweep and the dial points at −3π/4.
        PaintCase { ID::reverb, 0.0, -0.75 * pi, {}, { -0.7 * pi, -0.5 * pi, 0.0, 0.5 * pi } },
        PaintCase { ID::reverb, 0.5, 0.0, { -0.7 * pi, -0.5 * pi, -0.05 * pi }, { 0.05 * pi, 0.5 * pi, 0.7 * pi } },
        PaintCase { ID::reverb, 1.0, 0.75 * pi, { -0.7 * pi, 0.0, 0.7 * pi }, { 0.85 * pi } },
        // A full turn per range and no glow; the maximum points up again.
        PaintCase { ID::irSelection, 4.0, 2.0 * pi * 4.0 / 15.0, {}, everyTenDegrees() },
        PaintCase { ID::irSelection, 15.0, 0.0, {}, everyTenDegrees() }),
    [] (const auto& testInfo) {
        return juce::String (testInfo.param.parameterId).removeCharacters (" ").toStdString() + "_"
               + std::to_string ((int) (testInfo.param.value * 100));
    });

using KnobWithoutDialTest = ProcessorTest;

TEST_F (KnobWithoutDialTest, drawsOnlyTheGlow)
{
    juce::Label label;
    CustomRotarySlider knob (nullptr, 0, *processor, processor->parameterState, nullptr, &label, &label);
    knob.parameterId = ID::reverb;
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setBounds (0, 0, 200, 200);

    const auto image = ControlTest::render (knob);
    EXPECT_FALSE (knob.pointerImage.isValid());
    // Glow on the left half of the arc, nothing in the middle where the pointer would be.
    EXPECT_EQ (image.getPixelAt (20, 100), amber);
    for (int y = 40; y < 160; ++y)
        ASSERT_EQ (image.getPixelAt (100, y).getAlpha(), 0) << "at y " << y;
}

// The input and output knobs' solid band starts at 0.9 of the ring radius, the
// large knob's at 0.96: 0.93 tells them apart.
TEST_F (KnobWithoutDialTest, smallKnobsHaveTheWiderSolidBand)
{
    struct Case
    {
        const char* parameterId;
        bool litAtInnerBand;
    };
    const Case cases[] = { { ID::inputGain, true }, { ID::outputGain, true }, { ID::reverb, false }, { ID::noiseGate, false } };

    juce::Label label;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        CustomRotarySlider knob (nullptr, 0, *processor, processor->parameterState, nullptr, &label, nullptr);
        knob.parameterId = c.parameterId;
        knob.setRange (0.0, 1.0);
        knob.setValue (1.0, juce::dontSendNotification);
        knob.setBounds (0, 0, 500, 500);

        const auto image = ControlTest::render (knob);
        const double ringRadius = 500 * (1.0 - 2 * 0.093) / 2.0;
        // On the left, well inside the sweep.
        const auto inner = image.getPixelAt ((int) (250 - 0.93 * ringRadius), 250);
        const auto outer = image.getPixelAt ((int) (250 - 0.98 * ringRadius), 250);

        EXPECT_EQ (outer, amber);
        if (c.litAtInnerBand)
            EXPECT_EQ (inner, amber);
        else
            EXPECT_EQ (inner.getAlpha(), 0);
    }
}
} // namespace
