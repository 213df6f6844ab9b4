#pragma once

#include "gui/DarkArialLookAndFeel.h"

namespace Gui
{
// The look of the preset strip: text at 0.5 of the control's height; labels
// and list boxes keep the framework's look.
class CustomLookAndFeel : public DarkArialLookAndFeel
{
public:
    CustomLookAndFeel();
};
} // namespace Gui
