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

INSTANTIATE_TEST_SUITE_P (Placements, WindowOnScreen, ::testing::ValuesIn (placementCases), [] (const auto& testInfo) {
    auto name = juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
    return name.replaceCharacter (' ', '_').toStdString();
});
} // namespace
