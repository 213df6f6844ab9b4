#include "gui/HorizontalMeter.h"

#include <cmath>

namespace Gui
{
namespace
{
constexpr float floorDb = -60.0f;
constexpr float rangeDb = 66.0f; // −60 to +6 dB

// The level as the bar shows it; a level that is not a number stays one.
float shownLevel (float levelDb)
{
    return std::isnan (levelDb) ? levelDb : juce::jlimit (floorDb, floorDb + rangeDb, levelDb);
}
} // namespace

void HorizontalMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (juce::Colour (0xff000000));
    g.fillRect (0.0f, 0.0f, w, h);

    const auto bar = juce::jlimit (0.0f, h, h * (level - floorDb) / rangeDb);
    g.setColour (juce::Colour (0xffffffff));
    g.fillRect (0.0f, h - bar, w, bar);
}

bool HorizontalMeter::setLevel (float newLevel)
{
    const auto before = shownLevel (level), after = shownLevel (newLevel);
    level = newLevel;
    return ! (before == after || (std::isnan (before) && std::isnan (after)));
}
} // namespace Gui
