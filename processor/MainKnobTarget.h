#pragma once

// What the processor asks of its open editor, so that the processor needs
// none of the editor's classes: the editor implements it.
class MainKnobTarget
{
public:
    virtual ~MainKnobTarget() = default;

    // Clicks bottom button index (gain 0, gate 1, eq 2, ir 3, reverb 4) as a
    // sync does, so that the large knob edits that button's parameter.
    // Message thread.
    virtual void selectMainKnobButton (int index) = 0;
};
