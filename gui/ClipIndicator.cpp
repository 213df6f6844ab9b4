#include "gui/ClipIndicator.h"

namespace Gui
{
namespace
{
// The lamp's painted height; a taller lamp leaves the rest unpainted.
constexpr int lampHeight = 20;
} // namespace

void clipIndicator::paint (juce::Graphics& g)
{
    g.setColour (clipped ? juce::Colour (0xffff0000) : juce::Colour (0xff000000));
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), lampHeight));
}

bool clipIndicator::latch()
{
    if (clipped)
        return false;

    clipped = true;
    return true;
}

void clipIndicator::mouseDown (const juce::MouseEvent&)
{
    if (! clipped)
        return;

    clipped = false;
    repaint();
}
} // namespace Gui
