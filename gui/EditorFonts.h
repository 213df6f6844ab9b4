#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Gui
{
// Every font the editor asks for by name goes through here. The design names
// "Arial" and "Impact"; a machine that has the named typeface gets it, one that
// lacks it gets the embedded stand-in (Liberation Sans for "Arial", Noto Sans
// ExtraCondensed Black for "Impact", a condensed heavy face with lower-case
// letters, so that units read "dB"), so the editor looks the same everywhere.
// Other names, the default typeface's among them, are passed to the framework
// unchanged. styleFlags (juce::Font::bold and so on) apply to the named and the
// passed typefaces; a stand-in has one embedded style, its own. Message thread.
juce::Font editorFont (const juce::String& typefaceName, float height, int styleFlags = juce::Font::plain);
} // namespace Gui
