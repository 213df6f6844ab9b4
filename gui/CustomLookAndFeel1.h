#pragma once

#include "gui/DarkArialLookAndFeel.h"

// The look of the impulse-response controls and the audio settings dialog:
// text at 0.6 of the control's height, every label (the text inside combo
// boxes too) Arial 16, and dark list boxes.
class CustomLookAndFeel1 : public Gui::DarkArialLookAndFeel
{
public:
    CustomLookAndFeel1();
};
