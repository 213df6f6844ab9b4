/*
 * Checks that the control surface lays out, sizes fonts for, hit-tests and shows its children as
 * the design intends, at 735 and 980 pixels square. The fixture maps each child's name to its
 * component, so the tables of expected bounds and mouse targets can drive loops. Each test opens
 * the surface first. Changing the scale then takes two steps: set centralScale, then resize or
 * call resized(), so the next layout reads the new scale.
 */
#include "ControlTestSupport.h"
#include "SurfaceTestSupport.h"
#include "processor/ParameterIds.h"

#include <map>

namespace
{

// One row of the layout table: a child's name and its expected pixel bounds at each of the two
// sizes. Each size is rounded on its own. For example, gateButton and p2Button sit at x 326 and
// 327 at 980, yet both sit at 245 at 735.
struct ChildBounds
{
    const char* child;
    juce::Rectangle<int> at980;
    juce::Rectangle<int> at735;
};

// The design's proportions multiplied out and rounded as JUCE's relative
// bounds round them (halves to even).
const ChildBounds expectedBounds[] = {
    { "mainKnob", { 242, 254, 496, 500 }, { 182, 190, 372, 375 } },
    { "gainButton", { 212, 746, 108, 69 }, { 159, 560, 81, 52 } },
    { "gateButton", { 326, 748, 104, 63 }, { 245, 561, 78, 47 } },
    { "eqButton", { 438, 745, 105, 66 }, { 328, 559, 79, 50 } },
    { "irButton", { 550, 747, 106, 64 }, { 412, 560, 80, 48 } },
    { "reverbButton", { 662, 748, 108, 67 }, { 497, 561, 81, 50 } },
    { "irBackdrop", { 494, 608, 225, 127 }, { 370, 456, 169, 96 } },
    { "previousIrButton", { 504, 617, 29, 30 }, { 378, 463, 22, 22 } },
    { "nextIrButton", { 680, 617, 29, 30 }, { 510, 463, 22, 22 } },
    { "factoryIrBox", { 538, 617, 137, 30 }, { 403, 463, 103, 22 } },
    { "customIrBox", { 538, 657, 137, 30 }, { 403, 492, 103, 22 } },
    { "customIrButton", { 538, 696, 137, 30 }, { 403, 522, 103, 22 } },
    { "p1Button", { 212, 184, 108, 69 }, { 159, 138, 81, 52 } },
    { "p2Button", { 327, 186, 104, 63 }, { 245, 139, 78, 47 } },
    { "p3Button", { 438, 183, 105, 66 }, { 328, 137, 79, 50 } },
    { "p4Button", { 550, 185, 106, 64 }, { 412, 139, 80, 48 } },
    { "p5Button", { 663, 186, 108, 67 }, { 497, 139, 81, 50 } },
    { "presetPanel", { 0, 0, 980, 49 }, { 0, 0, 735, 37 } },
    { "knobNameLabel", { 392, 441, 196, 59 }, { 294, 331, 147, 44 } },
    { "knobValueLabel", { 392, 495, 196, 39 }, { 294, 371, 147, 29 } },
    { "inputGainKnob", { 132, 104, 55, 55 }, { 99, 78, 41, 41 } },
    { "inputGainLabel", { 131, 125, 57, 98 }, { 98, 94, 43, 74 } },
    { "outputGainKnob", { 804, 104, 55, 55 }, { 603, 78, 41, 41 } },
    { "outputGainLabel", { 803, 125, 57, 98 }, { 602, 94, 43, 74 } },
};

// Fixture that adds a name-to-component lookup to the surface fixture.
class CentralComponentsLayout : public SurfaceTest
{
protected:
    // Rebuilt on each call from the open surface. factoryIrBox and customIrBox are held by
    // pointer, so they go in as they are; the other children are members, so their address is
    // taken. A name in a table that is missing here makes map::at throw, not fail quietly.
    std::map<juce::String, juce::Component*> children()
    {
        auto& s = *surface;
        return {
            { "mainKnob", &s.mainKnob },
            { "gainButton", &s.gainButton },
            { "gateButton", &s.gateButton },
            { "eqButton", &s.eqButton },
            { "irButton", &s.irButton },
            { "reverbButton", &s.reverbButton },
            { "irBackdrop", &s.irBackdrop },
            { "previousIrButton", &s.previousIrButton },
            { "nextIrButton", &s.nextIrButton },
            { "factoryIrBox", s.factoryIrBox },
            { "customIrBox", s.customIrBox },
            { "customIrButton", &s.customIrButton },
            { "p1Button", &s.p1Button },
            { "p2Button", &s.p2Button },
            { "p3Button", &s.p3Button },
            { "p4Button", &s.p4Button },
            { "p5Button", &s.p5Button },
            { "presetPanel", &s.presetPanel },
            { "knobNameLabel", &s.knobNameLabel },
            { "knobValueLabel", &s.knobValueLabel },
            { "inputGainKnob", &s.inputGainKnob },
            { "inputGainLabel", &s.inputGainLabel },
            { "outputGainKnob", &s.outputGainKnob },
            { "outputGainLabel", &s.outputGainLabel },
        };
    }
};

// Compares every row of the table at 735, then relays out at 980 and compares again, so one test
// covers both roundings.
TEST_F (CentralComponentsLayout, everyChildSitsWhereTheDesignPutsItAtBothScales)
{
    openSurface (735);
    // Taken once. The pointers stay valid across the resize because the children are the same
    // objects.
    auto byName = children();

    for (const auto& expected : expectedBounds)
        EXPECT_EQ (byName.at (expected.child)->getBounds(), expected.at735) << expected.child << " at 735";

    // The scale is set before the resize because setSize relays out only when the size changes,
    // and that layout must already see 1.0.
    surface->centralScale = 1.0;
    surface->setSize (980, 980);

    for (const auto& expected : expectedBounds)
        EXPECT_EQ (byName.at (expected.child)->getBounds(), expected.at980) << expected.child << " at 980";

    // 496.06 units: 0.003 of the width narrower than the dial image.
    EXPECT_EQ (surface->mainKnob.getWidth(), 496);
    // Bounds of a grandchild, relative to presetPanel rather than to the surface.
    EXPECT_EQ (surface->presetPanel.saveButton.getBounds(), juce::Rectangle<int> (8, 8, 186, 33));
}

// The 735 heights are three quarters of the 980 ones: 50 to 37.5, 28 to 21 and 15 to 11.25.
TEST_F (CentralComponentsLayout, labelFontsFollowTheScale)
{
    openSurface (735);
    EXPECT_FLOAT_EQ (surface->knobNameLabel.getFont().getHeight(), 37.5f);
    EXPECT_FLOAT_EQ (surface->knobValueLabel.getFont().getHeight(), 21.0f);
    EXPECT_FLOAT_EQ (surface->inputGainLabel.getFont().getHeight(), 11.25f);
    EXPECT_FLOAT_EQ (surface->outputGainLabel.getFont().getHeight(), 11.25f);

    surface->centralScale = 1.0;
    surface->setSize (980, 980);
    EXPECT_FLOAT_EQ (surface->knobNameLabel.getFont().getHeight(), 50.0f);
    EXPECT_FLOAT_EQ (surface->knobValueLabel.getFont().getHeight(), 28.0f);
    EXPECT_FLOAT_EQ (surface->inputGainLabel.getFont().getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (surface->outputGainLabel.getFont().getHeight(), 15.0f);

    // The readouts under the small knobs are bold, as the design draws them.
    EXPECT_TRUE (surface->inputGainLabel.getFont().isBold());
    EXPECT_TRUE (surface->outputGainLabel.getFont().isBold());
}

// One point to hit-test, with the child expected to receive it.
struct MouseTarget
{
    const char* place;
    juce::Point<float> design; // design units
    const char* child; // what the mouse reaches there; "surface" for none of the controls
};

// These points probe the edges of hit areas: inside the large knob's square but off its well, and
// over labels that lie on top of knobs.
const MouseTarget mouseTargets[] = {
    { "large knob's title", { 490, 470 }, "mainKnob" },
    { "large knob's value", { 490, 514 }, "mainKnob" },
    { "large knob's scale at 12 o'clock", { 490, 273 }, "mainKnob" },
    { "large knob's scale at its lower left end", { 330, 664 }, "mainKnob" },
    { "faceplate under P1, in the knob's square", { 262, 274 }, "surface" },
    { "faceplate right of the ring, in the knob's square", { 667, 681 }, "surface" },
    { "top of the gain button, in the knob's square", { 266, 750 }, "gainButton" },
    { "input readout over the input knob", { 159.5f, 150 }, "inputGainKnob" },
    { "output readout over the output knob", { 831.5f, 150 }, "outputGainKnob" },
    { "input readout under the input knob", { 159.5f, 174 }, "surface" },
};

// Labels lie over the knobs and let the mouse through; the large knob
// answers only within its well, not on the corners of its square.
TEST_F (CentralComponentsLayout, theMouseReachesTheControlUnderEachPointAtBothScales)
{
    openSurface (735);
    surface->setVisible (true); // as in its editor; an unseen component answers no mouse
    auto byName = children();
    // Lets a target name the surface itself, which getComponentAt returns when no child takes the
    // point.
    byName["surface"] = surface.get();

    for (const double scale : { 0.75, 1.0 })
    {
        // 980 × 0.75 gives exactly 735, so the first pass matches the size the surface was opened
        // at.
        const int size = (int) (980 * scale);
        surface->centralScale = scale;
        surface->setSize (size, size);

        for (const auto& target : mouseTargets)
        {
            // Design units are scaled and truncated. The input readout's 159.5 becomes 119 at 0.75
            // (119.625) and 159 at 1.0.
            const juce::Point<int> pixel ((int) (target.design.x * scale), (int) (target.design.y * scale));
            const auto* reached = surface->getComponentAt (pixel);
            // Kept when the reached component is not in the map, for example a grandchild or
            // nothing at all.
            juce::String reachedName = "another component";
            // A reverse lookup used only to name the reached component in the failure message.
            for (const auto& [name, child] : byName)
                if (child == reached)
                    reachedName = name;
            EXPECT_EQ (reached, byName.at (target.child))
                << target.place << " at " << size << " reaches " << reachedName << ", not " << target.child;
        }
    }
}

// The IR group's position follows the width of the gate button's lit image, not a fixed
// proportion.
TEST_F (CentralComponentsLayout, theImpulseResponseGroupHangsFromTheGateImagesWidth)
{
    openSurface (980);
    EXPECT_EQ (surface->irBackdrop.getX(), 494); // 0.5037755 of the width

    // 20 pixels more of gate image move the whole group 10 pixels right.
    surface->gateButton.onImage = juce::Image (juce::Image::ARGB, 124, 63, true);
    // Called directly because the size is unchanged, so setSize would not relay out.
    surface->resized();
    // 494 + 10. The group moves by half the extra width.
    EXPECT_EQ (surface->irBackdrop.getX(), 504);
    // The group's controls keep their offsets: 504 + 10 and 538 + 10.
    EXPECT_EQ (surface->previousIrButton.getX(), 514);
    EXPECT_EQ (surface->factoryIrBox->getX(), 548);

    // Five of the group's controls stay above the backdrop that was added after them.
    for (juce::Component* control : { (juce::Component*) &surface->previousIrButton, (juce::Component*) &surface->nextIrButton,
                                      (juce::Component*) surface->factoryIrBox, (juce::Component*) surface->customIrBox,
                                      (juce::Component*) &surface->customIrButton })
        EXPECT_TRUE (control->isAlwaysOnTop());
    // Only the group's controls are raised above the backdrop; the backdrop itself is not.
    EXPECT_FALSE (surface->irBackdrop.isAlwaysOnTop());
}

// Checks visibility, the order of the two button arrays and the small knobs' attachment on a
// freshly opened surface.
TEST_F (CentralComponentsLayout, aNewSurfaceShowsTheKnobAndHidesTheGroupAndTheStrip)
{
    openSurface();

    EXPECT_TRUE (surface->mainKnob.isVisible());
    EXPECT_FALSE (surface->presetPanel.isVisible());
    for (juce::Component* control : { (juce::Component*) &surface->previousIrButton, (juce::Component*) &surface->nextIrButton,
                                      (juce::Component*) surface->factoryIrBox, (juce::Component*) surface->customIrBox,
                                      (juce::Component*) &surface->customIrButton, (juce::Component*) &surface->irBackdrop })
        EXPECT_FALSE (control->isVisible());

    // ASSERT rather than EXPECT, so the indexing below cannot run past a shorter array.
    ASSERT_EQ (surface->bottomButtons.size(), 5);
    ASSERT_EQ (surface->presetSlotButtons.size(), 5);
    EXPECT_EQ (surface->bottomButtons[0], &surface->gainButton);
    EXPECT_EQ (surface->bottomButtons[3], &surface->irButton);
    EXPECT_EQ (surface->bottomButtons[4], &surface->reverbButton);
    EXPECT_EQ (surface->presetSlotButtons[2], &surface->p3Button);

    // The small knobs are attached at once; their handler writes the value text.
    EXPECT_EQ (surface->inputGainLabel.getText(), "0.0 dB");
    EXPECT_EQ (surface->inputGainKnob.parameterId, ID::inputGain);
    EXPECT_EQ (surface->outputGainKnob.parameterId, ID::outputGain);
}

// Sets up the surface at scale 1.0, lights the IR and P2 buttons and shows the preset strip, then
// checks real pixels in one render.
TEST_F (CentralComponentsLayout, aRenderShowsTheLitButtonsTheGroupAndTheStrip)
{
    openSurface (980);
    surface->centralScale = 1.0;
    surface->resized();
    // The processor's flags are set before the clicks, so the clicks and the render run against
    // this state.
    processor->bottomButtonRestorePending = false;
    processor->presetButtonRestorePending = false;
    processor->presetPanelVisible = true;
    click (surface->irButton);
    click (surface->p2Button);

    const auto image = ControlTest::render (*surface);
    // Kept for a person to inspect; no assertion reads the file.
    ControlTest::keepRender (image, "control-surface-980");

    // At scale 1.0 the buttons show their images pixel for pixel.
    const auto litIr = ControlTest::decode (BinaryData::button_ir_on_png, BinaryData::button_ir_on_pngSize);
    const auto unlitGain = ControlTest::decode (BinaryData::buttongainoff_png, BinaryData::buttongainoff_pngSize);
    // irButton's origin (550, 747) plus a point inside its image. At scale 1.0 that pixel must
    // match the lit art to within 2 per channel.
    EXPECT_LE (ControlTest::channelDistance (image.getPixelAt (550 + 53, 747 + 32), litIr.getPixelAt (53, 32)), 2);
    // gainButton was not clicked, so at its origin (212, 746) it must show its unlit art.
    EXPECT_LE (ControlTest::channelDistance (image.getPixelAt (212 + 54, 746 + 34), unlitGain.getPixelAt (54, 34)), 2);

    // The dark backdrop behind the group, where no control covers it, and the strip across the top.
    EXPECT_EQ (image.getPixelAt (500, 728).getARGB(), 0xff282828u);
    EXPECT_TRUE (surface->presetPanel.isVisible());
    EXPECT_FALSE (surface->mainKnob.isVisible());
    // (100, 20) lies inside presetPanel's 980 × 49 strip, so a visible strip leaves paint there.
    EXPECT_GT (image.getPixelAt (100, 20).getAlpha(), 0);
}

} // namespace
