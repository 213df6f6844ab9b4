/*
 * Checks two layout helpers against fixed rectangles: Gui::placedInside moves a window into an
 * area without resizing it, and Gui::largestFittingSquare picks the editor's square size for a
 * screen, a window frame and a 30-pixel banner. Each table row is one parameterised case, and its
 * name becomes the test name.
 */
#include <gtest/gtest.h>

#include "gui/WindowOnScreen.h"

namespace
{
struct PlacementCase
{
    const char* name;
    juce::Rectangle<int> window, area, expected;
};

const juce::Rectangle<int> screen { 0, 0, 1920, 1200 };
// A screen with a 40-pixel panel at the bottom, right of another screen.
const juce::Rectangle<int> secondScreen { 1920, 0, 1280, 984 };

// Worked example for the second row: bottom 218 + 1010 = 1228 passes 1200, so the top becomes 1200
// - 1010 = 190. When the window is larger than the area, as in the last two rows, the top or left
// edge is pinned to the area's edge.
const PlacementCase placementCases[] = {
    { "inside stays", { 100, 100, 980, 1010 }, screen, { 100, 100, 980, 1010 } },
    { "past the bottom moves up", { 100, 218, 980, 1010 }, screen, { 100, 190, 980, 1010 } },
    { "past the right moves left", { 1500, 100, 980, 1010 }, screen, { 940, 100, 980, 1010 } },
    { "past both moves up and left", { 1500, 600, 735, 765 }, screen, { 1185, 435, 735, 765 } },
    { "above and left moves down and right", { -30, -12, 735, 765 }, screen, { 0, 0, 735, 765 } },
    { "into the usable area of its screen", { 2400, 100, 980, 1010 }, secondScreen, { 2220, 0, 980, 1010 } },
    { "taller than the area keeps its top inside", { 50, 300, 735, 1300 }, screen, { 50, 0, 735, 1300 } },
    { "wider than the area keeps its left edge inside", { 300, 10, 2000, 765 }, screen, { 0, 10, 2000, 765 } },
};

class WindowOnScreen : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P (WindowOnScreen, aWindowIsMovedIntoTheAreaNeverResized)
{
    const auto& c = GetParam();
    EXPECT_EQ (Gui::placedInside (c.window, c.area), c.expected) << c.name;
}

// gtest accepts only letters, digits and underscores in test names, so other characters are
// dropped and spaces become underscores.
INSTANTIATE_TEST_SUITE_P (Placements, WindowOnScreen, ::testing::ValuesIn (placementCases), [] (const auto& testInfo) {
    auto name = juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
    return name.replaceCharacter (' ', '_').toStdString();
});

struct FittingCase
{
    const char* name;
    juce::Rectangle<int> area;
    juce::BorderSize<int> frame; // top, left, bottom, right
    int expected;
};

// The full-size editor (980) with the shell's 30-pixel banner above it; the
// small size is 735.
const FittingCase fittingCases[] = {
    { "a tall screen holds the whole design", screen, { 24, 1, 1, 1 }, 980 },
    { "no frame on a 1024 pixel screen", { 0, 0, 1280, 1024 }, {}, 980 },
    { "a title bar on a 1024 pixel screen", { 0, 0, 1280, 1024 }, { 22, 0, 0, 0 }, 972 },
    { "a frame all round on a 1024 pixel screen", { 0, 0, 1280, 1024 }, { 24, 2, 2, 2 }, 968 },
    { "a panel takes part of the height", secondScreen, { 22, 0, 0, 0 }, 932 },
    { "never below the small size", { 0, 0, 800, 600 }, { 22, 0, 0, 0 }, 735 },
};

class FullSizeFitting : public ::testing::TestWithParam<FittingCase>
{
};

TEST_P (FullSizeFitting, theBannerAndTheFrameCount)
{
    const auto& c = GetParam();
    // Worked example for the title-bar row: 1024 - 22 - 30 = 972, which lies between 735 and 980.
    // On the 800x600 screen, 600 - 52 = 548 is raised to the 735 floor.
    const int size = Gui::largestFittingSquare (980, 735, c.area, c.frame, { 0, 30 });
    EXPECT_EQ (size, c.expected) << c.name;
    // A size at the floor may not fit, so the height check covers only sizes above 735.
    if (size > 735)
        EXPECT_LE (size + 30 + c.frame.getTopAndBottom(), c.area.getHeight()) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Screens, FullSizeFitting, ::testing::ValuesIn (fittingCases), [] (const auto& testInfo) {
    // Unlike the placement names, these keep digits, because "1024" is part of some names.
    auto name = juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    return name.replaceCharacter (' ', '_').toStdString();
});
} // namespace
