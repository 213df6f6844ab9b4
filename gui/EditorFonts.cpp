#include "gui/EditorFonts.h"

namespace Gui
{
juce::Font editorFont (const juce::String& typefaceName, float height)
{
    return juce::Font (typefaceName, height, juce::Font::plain);
}
} // namespace Gui
