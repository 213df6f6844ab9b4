#include "gui/HorizontalMeter.h"

namespace Gui
{
namespace
{
constexpr float floorDb = -60.0f;
constexpr float rangeDb = 66.0f; // −60 to +6 dB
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
} // namespace Gui
