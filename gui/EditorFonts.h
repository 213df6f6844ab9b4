#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Gui
{
// Every font the editor asks for by name goes through here. The design names
// "Arial" and "Impact"; a machine that has the named typeface gets it, one that
// lacks it gets the embedded stand-in (Liberation Sans for "Arial", Bebas Neue
// for "Impact"), so the editor looks the same everywhere. Other names are
// passed to the framework unchanged. The named typefaces come in their plain
// style; the "Impact" stand-in is Bebas Neue's bold cut, the weight nearest to
// Impact and the one the artwork's names are drawn with. Message thread.
juce::Font editorFont (const juce::String& typefaceName, float height);
} // namespace Gui
