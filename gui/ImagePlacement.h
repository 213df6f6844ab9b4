#pragma once

#include <array>

// Where the editor puts its images in its 980 × 980 design window at scale
// 1.0. The editor lays itself out from this table, and the art tool
// (tools/make-images) draws the images and the preview sheet against it, so
// that the art, the controls and the preview cannot drift apart. Free of JUCE,
// so the tool needs nothing of the editor's.
namespace Gui::placement
{

inline constexpr int designSize = 980;

// A point of the design window, in design pixels.
struct DesignPoint
{
    float x, y;
};

// A rectangle as fractions of the window, as juce::Component::setBoundsRelative takes it.
struct Fractions
{
    float x, y, width, height;
};

// One image button: its resource names, label, the pixel size of its images
// and the design position of its top-left corner.
struct Button
{
    const char* litName;
    const char* unlitName;
    const char* label;
    int width, height;
    float x, y;
};

// Gain, gate, eq, ir, reverb, then p1 to p5.
inline constexpr std::array<Button, 10> buttons { {
    { "buttongainon", "buttongainoff", "GAIN", 108, 69, 211.5f, 746.5f },
    { "buttongateon", "buttongateoff", "GATE", 104, 63, 326.5f, 747.5f },
    { "button_eq_on", "button_eq_off", "EQ", 105, 66, 438.0f, 745.0f },
    { "button_ir_on", "button_ir_off", "IR", 106, 64, 549.5f, 747.0f },
    { "button_reverb_on", "button_reverb_off", "REVERB", 108, 67, 662.5f, 747.5f },
    { "button_P1_on", "button_P1_off", "P1", 108, 69, 212.0f, 183.5f },
    { "button_P2_on", "button_P2_off", "P2", 104, 63, 327.0f, 185.5f },
    { "button_P3_on", "button_P3_off", "P3", 105, 66, 437.5f, 183.0f },
    { "button_P4_on", "button_P4_off", "P4", 106, 64, 550.0f, 185.0f },
    { "button_P5_on", "button_P5_off", "P5", 108, 67, 663.0f, 185.5f },
} };

inline constexpr int bottomButtonCount = 5;

// Pixel sizes of the other images.
inline constexpr int bigDialWidth = 499, bigDialHeight = 500;
inline constexpr int smallDialSize = 55;
inline constexpr int bigBodyWidth = 406, bigBodyHeight = 409;
inline constexpr int smallBodyWidth = 57, smallBodyHeight = 58;
inline constexpr int resizeWidth = 56, resizeHeight = 55;
inline constexpr int gearWidth = 53, gearHeight = 52;

// Knob components, by their top-left corners: each is as large as its dial
// image, the main knob narrower by this fraction of the window.
inline constexpr DesignPoint mainKnob { 242.0f, 254.0f };
inline constexpr float mainKnobWidthTrim = 0.003f;
inline constexpr DesignPoint inputKnob { 132.0f, 104.0f };
inline constexpr DesignPoint outputKnob { 804.0f, 103.5f };

// Radius of the large knob's well in the faceplate, about the knob's centre,
// in design pixels. The well holds the knob's scale; the knob answers the
// mouse only within it.
inline constexpr float bigKnobWellRadius = 238.0f;

// Knob bodies, which the editor paints at these corners (scaled, truncated).
inline constexpr DesignPoint bigKnobBody { 287.0f, 309.5f };
inline constexpr DesignPoint inputKnobBody { 131.0f, 104.0f };
inline constexpr DesignPoint outputKnobBody { 803.0f, 104.0f };

// Gain readouts under the small knobs: corner and width in design pixels,
// height as a fraction of the window.
inline constexpr DesignPoint inputGainLabel { 131.0f, 125.0f };
inline constexpr DesignPoint outputGainLabel { 803.0f, 125.0f };
inline constexpr float gainLabelWidth = 57.0f;
inline constexpr float gainLabelHeightFraction = 0.1f;

inline constexpr Fractions knobNameLabel { 0.4f, 0.45f, 0.2f, 0.06f };
inline constexpr Fractions knobValueLabel { 0.4f, 0.505f, 0.2f, 0.04f };

inline constexpr Fractions inputMeter { 0.11846939f, 0.11734694f, 0.0051020407f, 0.039285716f };
inline constexpr Fractions inputClipLamp { 0.11846939f, 0.1122449f, 0.0051020407f, 0.0030612245f };
inline constexpr Fractions outputMeter { 0.88561225f, 0.11734694f, 0.0051020407f, 0.039285716f };
inline constexpr Fractions outputClipLamp { 0.88561225f, 0.1122449f, 0.0051020407f, 0.0030612245f };
inline constexpr Fractions resizeButton { 0.93265307f, 0.9403061f, 0.057142857f, 0.05612245f };
inline constexpr Fractions settingsButton { 0.01377551f, 0.9403061f, 0.057142857f, 0.05612245f };
// Standalone only: the line that says no audio device was found, between the
// gear and the arrows (80 to 904 across, 926 to 972 down).
inline constexpr Fractions noDeviceNotice { 80.0f / 980.0f, 926.0f / 980.0f, 824.0f / 980.0f, 46.0f / 980.0f };

} // namespace Gui::placement
