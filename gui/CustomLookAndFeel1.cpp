/*
 * Builds the dark Arial look with text at 0.6 of control height, dark list boxes and 16-pixel
 * labels.
 */
#include "gui/CustomLookAndFeel1.h"

namespace
{
constexpr float heightFactor = 0.6f;
constexpr bool darkListBoxes = true;
constexpr float labelHeight = 16.0f; // pixels
} // namespace

CustomLookAndFeel1::CustomLookAndFeel1() : DarkArialLookAndFeel ({ heightFactor, darkListBoxes, labelHeight }) {}
