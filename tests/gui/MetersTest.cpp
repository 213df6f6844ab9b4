/*
 * Renders the horizontal meter and the clip lamp to images and checks them pixel by pixel. The
 * meter's white bar must rise from the bottom by one row per dB of level, with black above it. The
 * clip lamp must paint red when clipped and black when not, over at most its top twenty rows. A
 * mouse press sent straight to the lamp must clear the clipped flag and never set it.
 */
#include "ControlTestSupport.h"

#include "gui/ClipIndicator.h"
#include "gui/HorizontalMeter.h"

namespace
{
const juce::Colour black (0xff000000);
const juce::Colour white (0xffffffff);
const juce::Colour red (0xffff0000);

// Rows of the render, counted from the bottom, whose every pixel is colour.
int rowsFromBottom (const juce::Image& image, juce::Colour colour)
{
    // Counts up from the bottom row and stops at the first row that holds any other colour, so a
    // gap cuts the count short. An image of height zero gives 0, and one filled throughout gives
    // its full height.
    int rows = 0;
    for (int y = image.getHeight() - 1; y >= 0; --y, ++rows)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != colour)
                return rows;
    return rows;
}

struct MeterCase
{
    float levelDb;
    int whiteRows; // of a 66-pixel meter: one row per dB above −60
};

class MeterBarTest : public ::testing::TestWithParam<MeterCase>
{
protected:
    // Held by the fixture so JUCE's GUI system is running for every component the test creates and
    // renders.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
};

TEST_P (MeterBarTest, barRisesFromTheBottomLinearInDb)
{
    Gui::HorizontalMeter meter;
    meter.setBounds (0, 0, 7, 66);
    meter.level = GetParam().levelDb;

    const auto image = ControlTest::render (meter);
    ControlTest::keepRender (image, "meter " + juce::String (GetParam().levelDb, 1) + " dB");

    const int whiteRows = rowsFromBottom (image, white);
    EXPECT_EQ (whiteRows, GetParam().whiteRows);
    // Everything above the bar is black.
    for (int y = 0; y < image.getHeight() - whiteRows; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y), black) << "at " << x << ", " << y;
}

// -27 dB is 33 dB above -60, so 33 rows, half the meter. 6 dB fills all 66 rows, and 12 dB cannot
// go past them. -100 dB, below -60, gives no rows.
INSTANTIATE_TEST_SUITE_P (Levels, MeterBarTest,
                          ::testing::Values (MeterCase { -100.0f, 0 }, // the processor's floor
                                             MeterCase { -60.0f, 0 },
                                             MeterCase { -27.0f, 33 }, // half
                                             MeterCase { 0.0f, 60 }, // 60/66
                                             MeterCase { 6.0f, 66 },
                                             MeterCase { 12.0f, 66 }));

class ClipLampTest : public ::testing::Test
{
protected:
    void click()
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // A left-button press at (1, 1) with a click count of one, whose event component and
        // originator are both the lamp. mouseDown is called directly rather than through the
        // desktop's dispatch.
        const juce::MouseEvent press (source, { 1.0f, 1.0f }, juce::ModifierKeys::leftButtonModifier,
                                      juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &lamp, &lamp, now, { 1.0f, 1.0f }, now, 1, false);
        lamp.mouseDown (press);
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    Gui::clipIndicator lamp;
};

TEST_F (ClipLampTest, paintsAtMostItsTopTwentyRows)
{
    struct Case
    {
        int height;
        bool clipped;
        int paintedRows;
    };
    // A 3-pixel lamp is painted over its whole height. A 30-pixel lamp is painted only down to row
    // 20, and its other 10 rows must stay transparent.
    const Case cases[] = { { 3, true, 3 }, { 3, false, 3 }, { 30, true, 20 }, { 30, false, 20 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "height " << c.height << (c.clipped ? ", lit" : ", unlit"));
        lamp.setBounds (0, 0, 9, c.height);
        lamp.clipped = c.clipped;
        const auto image = ControlTest::render (lamp);
        const auto expected = c.clipped ? red : black;

        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), y < c.paintedRows ? expected : juce::Colours::transparentBlack)
                    << "at " << x << ", " << y;
    }
}

TEST_F (ClipLampTest, staysLitWhateverTheLevelUntilClicked)
{
    lamp.setBounds (0, 0, 9, 3);
    lamp.clipped = true;
    lamp.level = -100.0f; // the lamp ignores the level it inherits
    EXPECT_EQ (ControlTest::render (lamp).getPixelAt (4, 1), red);

    click();
    EXPECT_FALSE (lamp.clipped);
    EXPECT_EQ (ControlTest::render (lamp).getPixelAt (4, 1), black);

    // A press on an unlit lamp leaves it unlit; only the editor's timer lights it.
    click();
    EXPECT_FALSE (lamp.clipped);
}
} // namespace
