#include "gui/CustomLookAndFeel.h"

namespace Gui
{
namespace
{
constexpr float heightFactor = 0.5f;
constexpr bool darkListBoxes = false;
constexpr std::optional<float> labelHeight; // none: labels keep their own fonts
} // namespace

CustomLookAndFeel::CustomLookAndFeel() : DarkArialLookAndFeel ({ heightFactor, darkListBoxes, labelHeight }) {}
} // namespace Gui
